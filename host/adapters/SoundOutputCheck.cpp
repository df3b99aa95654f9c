#include "adapters/SoundOutputCheck.h"

#include "foundation/Log.h"
#include "foundation/QtMessageLevels.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <unistd.h>

SoundOutputCheck::Facts SoundOutputCheck::look(const QString& cardsFile, const QString& runtimeDir,
                                               const QString& pulseServer)
{
    Facts facts;
    QFile cards(cardsFile);
    if (cards.open(QIODevice::ReadOnly)) {
        // " 0 [PCH            ]: HDA-Intel - ..." for each card; "--- no soundcards ---" without.
        for (const QByteArray& line : cards.readAll().split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (!trimmed.isEmpty() && trimmed.front() >= '0' && trimmed.front() <= '9') {
                facts.alsaCard = true;
                break;
            }
        }
    }
    facts.soundServer = !pulseServer.isEmpty();
    if (!runtimeDir.isEmpty()) {
        for (const char* socket : {"/pulse/native", "/pipewire-0"}) {
            if (QFileInfo::exists(runtimeDir + QLatin1String(socket)))
                facts.soundServer = true;
        }
    }
    return facts;
}

QByteArray SoundOutputCheck::silentSinkRanks()
{
    return QByteArrayLiteral("fakeaudiosink:MAX,pulsesink:NONE,alsasink:NONE,openalsink:NONE,"
                             "jackaudiosink:NONE,oss4sink:NONE,osssink:NONE,pipewiresink:NONE");
}

bool SoundOutputCheck::apply()
{
    QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtimeDir.isEmpty())
        runtimeDir = QStringLiteral("/run/user/%1").arg(::getuid());
    const Facts facts =
        look(QStringLiteral("/proc/asound/cards"), runtimeDir, qEnvironmentVariable("PULSE_SERVER"));
    if (hasOutput(facts))
        return true;
    if (!qEnvironmentVariableIsSet("GST_PLUGIN_FEATURE_RANK"))
        qputenv("GST_PLUGIN_FEATURE_RANK", silentSinkRanks());
    // Said here once; Qt's sound device list repeats it at every start.
    QtMessageLevels::setLevel(QByteArray(), QStringLiteral("PulseAudioService: pa_context_connect() failed"),
                              Log::Level::Debug);
    Log::warning(u"Audio", QStringLiteral("No sound device (no ALSA card, no PulseAudio or PipeWire server): "
                                          "videos and the siren play without sound"));
    return false;
}
