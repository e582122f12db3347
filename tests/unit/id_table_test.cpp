// The table of the program's objects by native id: what each sequence of registrations leaves.
#include "runtime/id_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace tarnlow {
namespace {

using platform::TimerId;

TEST(IdTable, FindsWhatTheRegistrationsLeave) {
    // Only the addresses of these three matter: find() is compared by pointer, so that their equal
    // values cannot hide a mix-up.
    int a = 0;
    int b = 0;
    int c = 0;
    // An erase step carries an object only to fill the field; the loop below never reads it, and
    // the cases pass nullptr.
    struct Step {
        enum { set, erase } what;
        std::uint32_t id;
        int* object;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // A nullptr here means that find() must not know the id, whether it was erased or never
        // set.
        std::vector<std::pair<std::uint32_t, int*>> expected;  // id, what find() returns
    };
    const Case cases[] = {
        {"nothing registered", {}, {{1, nullptr}}},
        {"two ids", {{Step::set, 1, &a}, {Step::set, 2, &b}}, {{1, &a}, {2, &b}, {3, nullptr}}},
        {"a second registration replaces the first",
         {{Step::set, 1, &a}, {Step::set, 1, &b}},
         {{1, &b}}},
        {"erased, the others stay",
         {{Step::set, 1, &a}, {Step::set, 2, &b}, {Step::set, 3, &c}, {Step::erase, 2, nullptr}},
         {{1, &a}, {2, nullptr}, {3, &c}}},
        {"erasing an unknown id changes nothing",
         {{Step::set, 1, &a}, {Step::erase, 7, nullptr}},
         {{1, &a}, {7, nullptr}}},
        {"registered again after it was erased",
         {{Step::set, 1, &a}, {Step::erase, 1, nullptr}, {Step::set, 1, &c}},
         {{1, &c}}},
    };
    for (const Case& test : cases) {
        // Each case starts from an empty table, so no registration carries over from the case
        // before.
        IdTable<TimerId, int> table;
        for (const Step& step : test.steps) {
            if (step.what == Step::set) {
                table.set(TimerId{step.id}, step.object);
            } else {
                table.erase(TimerId{step.id});
            }
        }
        // Lookups wait until the last step is done, so only the final state counts: after 1 is set
        // to &a and then &b, id 1 must give &b.
        for (const auto& [id, object] : test.expected) {
            EXPECT_EQ(table.find(TimerId{id}), object) << test.what << ", id " << id;
        }
    }
}

}  // namespace
}  // namespace tarnlow
