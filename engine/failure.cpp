#include "engine/failure.h"

#include "engine/space.h"

Failure ClassifyFailure(ErrorMeaning meaning, MediumState state) {
  // What the medium answers weighs more than the code: a pulled medium fails in every way.
  if (state == MediumState::kGone) return Failure::kMediumGone;
  if (state == MediumState::kOtherVolume) return Failure::kVolumeChanged;
  switch (meaning) {
    case ErrorMeaning::kDeviceGone:
      return Failure::kMediumGone;
    case ErrorMeaning::kOwn:
      return Failure::kOwnError;
    case ErrorMeaning::kNotFound:
    case ErrorMeaning::kMedium:
      break;
  }
  return Failure::kMediumFailed;
}

Failure JudgeFailure(unsigned code) {
  return ClassifyFailure(MeaningOfError(code), TargetMediumState());
}
