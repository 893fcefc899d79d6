#include "lang/candidate_scan.h"

#include <gtest/gtest.h>

#include "shared/scan_agreement.h"

namespace tilo {
namespace {

TEST(CandidateScan, EveryWidthFindsTheSameEvent) {
    for (const ScanWidth width : {ScanWidth::Sse2, ScanWidth::Avx2}) {
        if (!ScanWidthAvailable(width)) continue;
        const testing::ScanDisagreement wrong = testing::FirstScanDisagreement(width, 20261212, 4000);
        EXPECT_FALSE(wrong.found) << "width " << static_cast<int>(width) << " from " << wrong.from << " found "
                                  << wrong.actual << ", not " << wrong.expected << ", in \"" << wrong.text << "\"";
    }
    EXPECT_TRUE(ScanWidthAvailable(ScanWidth::Bytes));
}

// The language reader scans with vectors wherever the processor has them: every x86 processor that runs the
// tests has SSE2, and one with AVX2 gets it.
TEST(CandidateScan, TheReaderTakesAVectorScan) {
    EXPECT_TRUE(ScanWidthAvailable(ReaderScanWidth()));
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_NE(ReaderScanWidth(), ScanWidth::Bytes);
    if (ScanWidthAvailable(ScanWidth::Avx2)) EXPECT_EQ(ReaderScanWidth(), ScanWidth::Avx2);
#endif
}

}  // namespace
}  // namespace tilo
