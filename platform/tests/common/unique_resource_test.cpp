/*
 * Runs an owning handle wrapper through its life with plain integers as handles, so nothing real
 * is opened. The close function appends each handle to one shared list, and a table pairs the
 * steps of each case with the closes expected from it. The test clears the list, runs the steps,
 * and compares once their local owners are destroyed. A second set of traits covers handles with
 * more than one invalid value.
 */
#include "platform/unique_resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Every close is recorded, so a case can say exactly which handles were
// closed, in which order, and that none was closed twice.
std::vector<int>& Closed() {
  // One list serves all cases and both traits, so a case has to start by clearing it.
  static std::vector<int> closed;
  return closed;
}

void RecordClose(int handle) { Closed().push_back(handle); }

using Owner = platform::UniqueResource<platform::CloseWith<int, RecordClose, -1>>;

// A kind with two values that own nothing, as kernel handles have.
struct TwoInvalidTraits {
  using Type = int;
  static Type Invalid() noexcept { return -1; }
  // Both -1 and 0 count as empty here, while Invalid() can name only one of them; a check against
  // Invalid() alone would close 0.
  static bool IsValid(Type value) noexcept { return value != -1 && value != 0; }
  static void Close(Type value) noexcept { RecordClose(value); }
};
using TwoInvalidOwner = platform::UniqueResource<TwoInvalidTraits>;

struct OwnerCase {
  std::string name;
  std::function<void()> steps;  // run in a scope of their own
  std::vector<int> closed;      // every close, in order, once the scope ended
};

const std::vector<OwnerCase> kCases = {
    {"destruction closes what is owned", [] { Owner owner(3); }, {3}},
    {"an empty owner closes nothing", [] { Owner owner; }, {}},
    {"an invalid value is never closed", [] { Owner owner(-1); }, {}},
    {"release gives up without closing",
     [] {
       Owner owner(3);
       EXPECT_EQ(owner.release(), 3);
       EXPECT_EQ(owner.get(), -1);
     },
     {}},
    {"reset closes the old handle and takes the new one",
     [] {
       Owner owner(3);
       owner.reset(4);
       // Checked while the owner still lives, so the 3 was closed by reset and not by the
       // destructor.
       EXPECT_EQ(Closed(), std::vector<int>{3});
       EXPECT_EQ(owner.get(), 4);
     },
     {3, 4}},
    {"reset without a value leaves the owner empty",
     [] {
       Owner owner(3);
       owner.reset();
       EXPECT_FALSE(owner);
     },
     {3}},
    {"put closes the old handle and receives a new one",
     [] {
       Owner owner(3);
       int* place = owner.put();
       // The old handle is already closed and its slot invalid before the caller writes through
       // the pointer.
       EXPECT_EQ(*place, -1);
       *place = 5;
       EXPECT_EQ(owner.get(), 5);
     },
     {3, 5}},
    {"a move hands the handle over once",
     [] {
       Owner from(3);
       Owner to(std::move(from));
       EXPECT_FALSE(from);
       EXPECT_EQ(to.get(), 3);
     },
     {3}},
    {"move assignment closes the target's own handle first",
     [] {
       Owner from(3);
       Owner to(4);
       to = std::move(from);
       // Only the target's 4 is closed so far; 3 has changed owners and is closed once, when the
       // scope ends.
       EXPECT_EQ(Closed(), std::vector<int>{4});
       EXPECT_EQ(to.get(), 3);
     },
     {4, 3}},
    {"assigning an owner to itself keeps the handle",
     [] {
       Owner owner(3);
       // The second name makes this a self-move that is not spelled as one, which compilers may
       // warn about.
       Owner& same = owner;
       owner = std::move(same);
       EXPECT_EQ(owner.get(), 3);
     },
     {3}},
    {"every value the traits call invalid is left alone",
     [] {
       TwoInvalidOwner none(0);
       TwoInvalidOwner alsoNone(-1);
       EXPECT_FALSE(none);
       EXPECT_FALSE(alsoNone);
     },
     {}},
};

TEST(UniqueResource, OwnsEachHandleExactlyOnce) {
  for (const OwnerCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Closed().clear();
    c.steps();
    // The steps have returned, so closes made by destructors are in the list as well.
    EXPECT_EQ(Closed(), c.closed);
  }
}

TEST(UniqueResource, TellsAnOwnedHandleFromNone) {
  // Zero is a real handle for these traits, as only -1 is invalid.
  EXPECT_TRUE(Owner(0));
  EXPECT_FALSE(Owner());
  EXPECT_TRUE(TwoInvalidOwner(7));
}

TEST(UniqueResource, IsMoveOnly) {
  static_assert(!std::is_copy_constructible_v<Owner>);
  static_assert(!std::is_copy_assignable_v<Owner>);
  static_assert(std::is_nothrow_move_constructible_v<Owner>);
  static_assert(std::is_nothrow_move_assignable_v<Owner>);
  // The test for a handle must be explicit, or an owner could silently turn into a number.
  static_assert(!std::is_convertible_v<Owner, bool>);
}

}  // namespace
