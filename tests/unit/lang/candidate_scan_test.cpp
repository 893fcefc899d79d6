#include "lang/candidate_scan.h"

#include <gtest/gtest.h>

#include "shared/scan_agreement.h"

namespace tilo {
namespace {

// Each vector width against the byte-wise scan; a width this processor lacks is reported as skipped.
class EveryVectorWidth : public ::testing::TestWithParam<ScanWidth> {};

TEST_P(EveryVectorWidth, FindsTheSameEventAsTheByteScan) {
    if (!ScanWidthAvailable(GetParam())) GTEST_SKIP() << "this processor lacks the width";
    const testing::ScanDisagreement wrong = testing::FirstScanDisagreement(GetParam(), 20261212, 4000);
    EXPECT_FALSE(wrong.found) << "from " << wrong.from << " found " << wrong.actual << ", not " << wrong.expected
                              << ", in \"" << wrong.text << "\"";
}

INSTANTIATE_TEST_SUITE_P(CandidateScan, EveryVectorWidth, ::testing::Values(ScanWidth::Sse2, ScanWidth::Avx2),
                         [](const auto& info) { return info.param == ScanWidth::Sse2 ? "Sse2" : "Avx2"; });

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
