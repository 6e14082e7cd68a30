/*
 * Turns an error kind or a refusal into the stable name that the JSON result's error object
 * carries, by indexing a table with the enum's value. Each table is checked when compiling to list
 * every value once in the enum's order, so the index lands on that value's own entry, and an enum
 * value added without its row fails the build. A refusal of kind kNotOffered is named from the
 * target's state rather than from its own row.
 */
#include "cli/error_kinds.h"

#include <cstddef>

#include "cli/kind_table.h"

namespace {

// Pairs a value with its name; `kind` is never read at run time and serves only the compile-time
// check of each row's position.
template <typename Kind>
struct KindName {
  Kind kind;
  const char* name;
};

constexpr KindName<RunErrorKind> kRunErrorNames[] = {
    {RunErrorKind::kCreate, "create"},
    {RunErrorKind::kWrite, "write"},
    {RunErrorKind::kFlush, "flush"},
    {RunErrorKind::kClose, "close"},
    {RunErrorKind::kOpen, "open"},
    {RunErrorKind::kRead, "read"},
    {RunErrorKind::kSize, "size"},
    {RunErrorKind::kMissingData, "missingData"},
    {RunErrorKind::kFullEarly, "fullEarly"},
    {RunErrorKind::kSpaceUnknown, "spaceUnknown"},
    {RunErrorKind::kVolumeChanged, "volumeChanged"},
    {RunErrorKind::kMediumGone, "mediumGone"},
    {RunErrorKind::kOutOfMemory, "outOfMemory"},
    {RunErrorKind::kNoWorker, "noWorker"},
};
static_assert(EveryKindInOrder(kRunErrorNames, RunErrorKind::kNoWorker));

constexpr KindName<StartRefusal> kRefusalNames[] = {
    {StartRefusal::kNone, "none"},
    {StartRefusal::kTestFilesPresent, "testFilesPresent"},
    {StartRefusal::kTestFilesDamaged, "testFilesDamaged"},
    {StartRefusal::kSizeZero, "sizeZero"},
    {StartRefusal::kNothingToContinue, "nothingToContinue"},
    {StartRefusal::kNotEnoughSpace, "notEnoughSpace"},
    {StartRefusal::kNotOffered, "notOffered"},  // named by the target's state instead
    {StartRefusal::kMediumGone, "mediumGone"},
    {StartRefusal::kVolumeChanged, "volumeChanged"},
};
static_assert(EveryKindInOrder(kRefusalNames, StartRefusal::kVolumeChanged));

// A start that the target does not offer, named by the target's state.
constexpr KindName<TargetState> kNotOfferedNames[] = {
    {TargetState::kNoTarget, "noTarget"},
    {TargetState::kInaccessible, "targetInaccessible"},
    {TargetState::kPathTooLong, "pathTooLong"},
    {TargetState::kVolumeChanged, "volumeChanged"},
    {TargetState::kMediumGone, "mediumGone"},
    {TargetState::kNotDirectory, "notDirectory"},
    {TargetState::kNotWritable, "notWritable"},
    {TargetState::kNoTestFiles, "noTestFiles"},
    {TargetState::kStrayTestFiles, "strayTestFiles"},
    {TargetState::kTestFilesWithGap, "testFilesWithGap"},
    {TargetState::kTestFilesPresent, "testFilesPresent"},
};
static_assert(EveryKindInOrder(kNotOfferedNames, TargetState::kTestFilesPresent));

}  // namespace

const char* ErrorKindName(RunErrorKind kind) {
  // The cast indexes in range only for values up to kNoWorker, the last one the static_assert
  // checks; e.g. kRead, proved to be at index 5, gives "read".
  return kRunErrorNames[static_cast<size_t>(kind)].name;
}

const char* RefusalKindName(StartRefusal refusal, TargetState state) {
  // `state` matters only here; for any other refusal it is ignored, so kSizeZero gives "sizeZero"
  // whatever the target's state.
  if (refusal == StartRefusal::kNotOffered) {
    return kNotOfferedNames[static_cast<size_t>(state)].name;
  }
  return kRefusalNames[static_cast<size_t>(refusal)].name;
}
