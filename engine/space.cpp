#include "engine/space.h"

#include "engine/session.h"

namespace {

// The space of the volume that holds the target, unless the target lies on another volume now
// than the one chosen.
bool QueryTarget(VolumeSpace* space) {
  if (!TestSession.targetPath) return false;
  const wchar_t* path = TestSession.targetPath->c_str();
  uint64_t identity;
  const bool elsewhere =
      QueryVolumeIdentity(path, &identity) && identity != TestSession.targetMedium.volume;
  return !elsewhere && QueryVolumeSpace(path, space);
}

}  // namespace

uint64_t FreeSpaceMB() {
  VolumeSpace space;
  return QueryTarget(&space) ? space.freeBytes >> kMBShift : SPACE_UNKNOWN;
}

uint64_t TotalSpaceMB() {
  VolumeSpace space;
  if (QueryTarget(&space)) TestSession.targetTotalMB = space.totalBytes >> kMBShift;
  return TestSession.targetTotalMB;
}

void RememberTargetMedium() {
  TestSession.targetMedium =
      TestSession.targetPath ? RememberMedium(TestSession.targetPath->c_str()) : ChosenMedium{};
  TestSession.targetTotalMB = SPACE_UNKNOWN;
  TotalSpaceMB();
}

MediumState TargetMediumState() {
  return QueryMediumState(TestSession.targetPath->c_str(), TestSession.targetMedium);
}
