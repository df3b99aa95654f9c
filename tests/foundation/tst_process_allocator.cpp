// The allocator setting takes effect: blocks of megabytes stay mappings of their own, given back when
// freed, even after one such block was freed (which raises glibc's own threshold to its size).
#include "foundation/ProcessAllocator.h"

#include <QTest>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

class TestProcessAllocator : public QObject {
    Q_OBJECT

private slots:
    void largeBlocksStayMappingsOfTheirOwn()
    {
#if !defined(__GLIBC__)
        QSKIP("The setting is glibc's");
#elif defined(__SANITIZE_ADDRESS__)
        QSKIP("Under AddressSanitizer its own allocator serves malloc, not glibc's");
#else
        ProcessAllocator::tuneForLongPlayback();
        constexpr std::size_t kPicture = 2 * 1024 * 1024;
        void* first = std::malloc(kPicture);
        QVERIFY(first);
        std::free(first);
        const std::size_t mappingsBefore = mallinfo2().hblks;
        void* second = std::malloc(kPicture);
        QVERIFY(second);
        QCOMPARE(mallinfo2().hblks, mappingsBefore + 1);
        std::free(second);
        QCOMPARE(mallinfo2().hblks, mappingsBefore);
#endif
    }
};

QTEST_GUILESS_MAIN(TestProcessAllocator)
#include "tst_process_allocator.moc"
