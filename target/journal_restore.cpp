/*
 * Takes one cut-off probe's journal through a fixed order of steps: open it, locate its device,
 * open the device, match the device to the journal, put the regions back, then remove the journal.
 * The first step that fails returns, with the fields that say why. `end` stays kFailed on every
 * early return except the ones that set kDeviceMissing or kNotMatching.
 */
#include "target/journal_restore.h"

#include "engine/probe_journal.h"
#include "engine/probe_restore.h"
#include "platform/local_file.h"

JournalRestore RestoreJournal(const std::string& journalPath, const RestoreDeviceOpener& open) {
  JournalRestore ended;
  ended.device = journalPath;
  ProbeJournalReader journal;
  if (unsigned error = journal.Open(journalPath)) {
    // A corrupt journal becomes a reason; any other open failure keeps only the system's code.
    if (error == kErrorBadJournal) {
      ended.reason = RestoreReason::kBadJournal;
    } else {
      ended.systemCode = error;
    }
    return ended;
  }
  const ProbeJournalHeader& header = journal.header();
  const std::string located = LocateJournalDevice(header);
  // Where the device cannot be found, the result names it by the path stored in the journal.
  ended.device = located.empty() ? header.devicePath : located;
  if (located.empty()) {
    ended.end = RestoreEnd::kDeviceMissing;
    return ended;
  }
  BlockDevice device;
  const ProbeDeviceDecision decision = open(located, &device);
  // A refusal and an open error both stop here, and the text is passed on for either; `refused` is
  // what tells the two apart.
  if (decision.refusal != ProbeRefusal::kNone || decision.systemCode != 0) {
    ended.refusal = decision.text;
    ended.refused = decision.refusal != ProbeRefusal::kNone;
    return ended;
  }
  const JournalMatch match = MatchJournal(device, decision.identity, journal, &ended.systemCode);
  // For an unreadable device, MatchJournal has already filled `systemCode`.
  if (match == JournalMatch::kUnreadable) return ended;
  if (match != JournalMatch::kMatches) {
    ended.end = RestoreEnd::kNotMatching;
    ended.reason = match == JournalMatch::kOtherIdentity ? RestoreReason::kOtherIdentity
                                                         : RestoreReason::kOtherContent;
    return ended;
  }
  const RestoreReport report = RestoreRegions(device, journal, {});
  journal.Close();
  if (report.failedStep != ProbeStep::kNone || !report.allMatch) {
    ended.systemCode = report.systemCode;
    ended.reason = RestoreReason::kNotAllMatch;
    return ended;
  }
  // The journal is removed only after every region read back matched, so a put-back that failed
  // leaves it in place for another try.
  if (unsigned error = RemoveDurably(journalPath)) {
    ended.systemCode = error;
    return ended;
  }
  ended.end = RestoreEnd::kRestored;
  return ended;
}
