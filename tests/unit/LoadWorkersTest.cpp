/*
 * Checks how many threads load pictures: a count taken from the processors the process may use, or
 * from a request given as text, then held within fixed bounds. Reading the text and applying the
 * bounds are separate steps with separate tests.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "saver/scene/LoadWorkers.h"

namespace {

// A `requested` of -1 means that no count was asked for, so the mask decides; 0 is a real request
// for no workers.
struct WorkerCase {
    const char* name;
    std::uint64_t affinityMask;
    int loads;
    int requested;
    int workers;
};

void PrintTo(const WorkerCase& c, std::ostream* os) { *os << c.name; }

class Workers : public testing::TestWithParam<WorkerCase> {};

TEST_P(Workers, LeaveOneProcessorToTheWindow) {
    const WorkerCase& c = GetParam();
    EXPECT_EQ(LoadWorkerCount(c.affinityMask, c.loads, c.requested), c.workers);
}

// Without a request the result is the number of set bits less one, at most 3 and at most the
// loads: 0x7FFF has 15 bits, which leaves 14, held to 3. A mask of 0 gives no worker, not -1.
INSTANTIATE_TEST_SUITE_P(
    Masks, Workers,
    testing::Values(
        // A process bound to one core of a machine of fifteen: no worker.
        WorkerCase{"OneCoreOfFifteen", 0b1, 6, -1, 0}, WorkerCase{"TheThirdCoreOnly", 0b100, 6, -1, 0},
        WorkerCase{"TwoProcessors", 0b11, 6, -1, 1}, WorkerCase{"TwoScatteredCores", 0b1000001, 6, -1, 1},
        WorkerCase{"ThreeProcessors", 0b111, 6, -1, 2}, WorkerCase{"FourProcessors", 0b1111, 6, -1, 3},
        WorkerCase{"FifteenProcessors", 0x7FFF, 6, -1, 3}, WorkerCase{"AllOfThirtyTwo", 0xFFFFFFFFu, 6, -1, 3},
        WorkerCase{"NoMaskReadable", 0, 6, -1, 0},
        // Never more workers than pictures to load.
        WorkerCase{"APanelOnMany", 0xFF, 2, -1, 2}, WorkerCase{"OnePicture", 0xFF, 1, -1, 1},
        WorkerCase{"NothingToLoad", 0xFF, 0, -1, 0},
        // A requested count replaces the processors, within the same bounds.
        WorkerCase{"NoneRequested", 0xFF, 6, 0, 0}, WorkerCase{"TwoRequestedOnOneCore", 0b1, 6, 2, 2},
        WorkerCase{"TooManyRequested", 0xFF, 6, 9, 3}, WorkerCase{"RequestedBeyondTheLoads", 0xFF, 2, 3, 2}),
    [](const auto& p) { return std::string(p.param.name); });

struct RequestCase {
    const char* text;
    int requested;
};

// Streaming a null char pointer is undefined, so the null case gets a text of its own.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << '"' << (c.text ? c.text : "(null)") << '"'; }

class Requests : public testing::TestWithParam<RequestCase> {};

// One or two digits and nothing else. "12" passes as 12, since the limit of 3 belongs to
// LoadWorkerCount; a sign, a space or a third digit gives -1.
TEST_P(Requests, AreSmallDecimalCounts) { EXPECT_EQ(RequestedWorkers(GetParam().text), GetParam().requested); }

INSTANTIATE_TEST_SUITE_P(Texts, Requests,
                         testing::Values(RequestCase{nullptr, -1}, RequestCase{"", -1}, RequestCase{"0", 0},
                                         RequestCase{"1", 1}, RequestCase{"3", 3}, RequestCase{"12", 12},
                                         RequestCase{"123", -1}, RequestCase{"-1", -1}, RequestCase{"2x", -1},
                                         RequestCase{" 2", -1}));

}  // namespace
