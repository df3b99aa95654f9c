#include "adapters/KeychainSecureStore.h"

#include "foundation/Log.h"

#include <qt6keychain/keychain.h>

namespace {

constexpr auto kTag = u"SecureStore";

// Runs `handle` when the job ends, unless `context` is gone by then: a connection dies with its
// receiver. Jobs delete themselves after finishing.
template <typename Handler>
void startJob(QKeychain::Job* job, const QString& key, QObject* context, Handler handle)
{
    job->setAutoDelete(true);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, context ? context : job,
                     [handle](QKeychain::Job* finished) { handle(*finished); });
    job->start();
}

void logFailure(const QKeychain::Job& job, const char* operation)
{
    Log::warning(kTag, QStringLiteral("keyring %1 of \"%2\" failed: %3")
                           .arg(QLatin1String(operation), job.key(), job.errorString()));
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service))
{
}

void KeychainSecureStore::read(const QString& key, QObject* context, ReadCallback done)
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    startJob(job, key, context, [job, done = std::move(done)](const QKeychain::Job& finished) {
        ReadResult result;
        if (finished.error() == QKeychain::NoError) {
            result.ok = true;
            result.value = job->textData();
        } else if (finished.error() == QKeychain::EntryNotFound) {
            result.ok = true;
        } else {
            logFailure(finished, "read");
        }
        done(result);
    });
}

void KeychainSecureStore::write(const QString& key, const QString& value, QObject* context,
                                WriteCallback done)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setTextData(value);
    startJob(job, key, context, [done = std::move(done)](const QKeychain::Job& finished) {
        const bool ok = finished.error() == QKeychain::NoError;
        if (!ok)
            logFailure(finished, "write");
        done(ok);
    });
}

void KeychainSecureStore::remove(const QString& key, QObject* context, WriteCallback done)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    startJob(job, key, context, [done = std::move(done)](const QKeychain::Job& finished) {
        // Nothing stored under the key is what a removal wants.
        const bool ok =
            finished.error() == QKeychain::NoError || finished.error() == QKeychain::EntryNotFound;
        if (!ok)
            logFailure(finished, "removal");
        done(ok);
    });
}
