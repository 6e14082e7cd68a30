/*
 * Decides whether a block device may be probed. The system's report of how the device is used
 * becomes either a refusal with formatted text, or the device's identity is read, the device is
 * opened unless it was handed over, and its size is checked. The desktop path first takes the
 * medium over through the handover, runs the same judgement, and closes the device again on any
 * refusal or error. A decision carries a refusal kind, a system code with its text, or neither
 * when the device is ready.
 */
#include "target/probe_device.h"

#include <vector>

#include "engine/probe_journal.h"
#include "engine/probe_plan.h"
#include "engine/session.h"
#include "platform/device_use.h"
#include "platform/error_text.h"
#include "platform/file.h"
#include "platform/text.h"

namespace {

constexpr size_t kTextChars = 500;

constexpr TextPair kNotFoundText = {L"找不到设备 %ls: %ls", L"找不到裝置 %ls: %ls"};
constexpr TextPair kNotDeviceText = {L"%ls 不是一个设备. 快速检查只用于整个设备, 例如 /dev/sdb",
                                     L"%ls 不是一個裝置. 快速檢查只用於整個裝置, 例如 /dev/sdb"};
constexpr TextPair kPartitionText = {
    L"%ls 是一个分区, 而不是整个设备. 快速检查只用于整个设备 (例如 /dev/sdb 而不是 /dev/sdb1)",
    L"%ls 是一個分割區, 而不是整個裝置. 快速檢查只用於整個裝置 (例如 /dev/sdb 而不是 /dev/sdb1)"};
constexpr TextPair kSystemDiskText = {L"%ls 是系统自己的磁盘 (它含有 %ls), 快速检查不会触碰它",
                                      L"%ls 是系統自己的磁碟 (它含有 %ls), 快速檢查不會觸碰它"};
constexpr TextPair kMountedText = {
    L"%ls 上的文件系统已挂载在 %ls. 请先卸载它的所有文件系统, 然后再进行快速检查",
    L"%ls 上的檔案系統已掛載在 %ls. 請先卸載它的所有檔案系統, 然後再進行快速檢查"};
constexpr TextPair kInUseText = {L"%ls 正被其他程序使用, 快速检查不会触碰它",
                                 L"%ls 正被其他程式使用, 快速檢查不會觸碰它"};
constexpr TextPair kTooSmallText = {L"%ls 只有 %llu MByte. 快速检查需要至少 64 MByte 的设备",
                                    L"%ls 只有 %llu MByte. 快速檢查需要至少 64 MByte 的裝置"};
constexpr TextPair kOpenFailedText = {L"无法打开设备 %ls: %ls", L"無法打開裝置 %ls: %ls"};

// Indexed by the numeric value of the handover failure, so entry i is the text for failure i. Each
// text's last %ls receives the detail built by HandoverText.
constexpr TextPair kHandoverTexts[] = {
    {L"", L""},
    {L"没有获得授权, 快速检查没有触碰 %ls%ls", L"沒有獲得授權, 快速檢查沒有觸碰 %ls%ls"},
    {L"系统的 udisks2 服务没有响应, 无法卸载 %ls 的文件系统%ls. "
     L"可以以 root 身份用 kestrum-cli --probe 进行快速检查",
     L"系統的 udisks2 服務沒有回應, 無法卸載 %ls 的檔案系統%ls. "
     L"可以以 root 身分用 kestrum-cli --probe 進行快速檢查"},
    {L"%ls 正被其他程序使用, 无法卸载%ls. 请关闭使用它的程序后再试",
     L"%ls 正被其他程式使用, 無法卸載%ls. 請關閉使用它的程式後再試"},
    {L"系统拒绝交出 %ls%ls", L"系統拒絕交出 %ls%ls"},
    {L"无法打开设备 %ls%ls", L"無法打開裝置 %ls%ls"},
};

ProbeDeviceDecision Refuse(ProbeRefusal refusal, std::wstring text) {
  ProbeDeviceDecision decision;
  decision.refusal = refusal;
  decision.text = std::move(text);
  return decision;
}

// The paths whose disks are the system's own: the probe's journal must never lie on the device
// it probes.
std::vector<std::string> SystemPaths() {
#ifdef _WIN32
  std::vector<std::string> paths;
#else
  std::vector<std::string> paths = {"/", "/boot", "/home"};
#endif
  // A non-empty journal directory is created and added, so the disk that holds it counts as one of
  // the system's own.
  if (const std::string journal = ProbeJournalDirectory(); !journal.empty()) {
    MakeDirectories(journal);
    paths.push_back(journal);
  }
  return paths;
}

}  // namespace

ProbeDeviceDecision PrepareProbeDevice(const std::string& path, BlockDevice* device) {
  const std::wstring name = WideFromUtf8(path);
  // A device that is already open came from the handover. That relaxes the mounted check and skips
  // the open below.
  const bool handedOver = device->IsOpen();
  const DeviceUseFacts facts = QueryDeviceUse(path, SystemPaths());
  const std::wstring what = WideFromUtf8(facts.what);
  switch (facts.use) {
    case DeviceUse::kNotFound:
      return Refuse(ProbeRefusal::kNotFound,
                    PickFormatted(kNotFoundText, name, SystemErrorText(facts.error)));
    case DeviceUse::kNotDevice:
      return Refuse(ProbeRefusal::kNotDevice, PickFormatted(kNotDeviceText, name));
    case DeviceUse::kPartition:
      return Refuse(ProbeRefusal::kPartition, PickFormatted(kPartitionText, name));
    case DeviceUse::kSystemDisk:
      return Refuse(ProbeRefusal::kSystemDisk, PickFormatted(kSystemDiskText, name, what));
    case DeviceUse::kMounted:
      // A mounted device passes only when it was handed over, because the handover has already
      // unmounted its file systems.
      if (!handedOver)
        return Refuse(ProbeRefusal::kMounted, PickFormatted(kMountedText, name, what));
      break;
    case DeviceUse::kFree:
      break;
  }
  ProbeDeviceDecision decision;
  // The identity is read before any open. If it fails, that is an error with a system code, not a
  // refusal.
  if (unsigned error = QueryDeviceIdentity(path, &decision.identity)) {
    decision.systemCode = error;
    decision.text = PickFormatted(kOpenFailedText, name, SystemErrorText(error));
    return decision;
  }
  if (!handedOver) {
    if (unsigned error = device->Open(path)) {
      // A busy device is taken to be held by another program, so it is refused rather than
      // reported as an error.
      if (error == kErrorBusy) return Refuse(ProbeRefusal::kInUse, PickFormatted(kInUseText, name));
      decision.systemCode = error;
      decision.text = PickFormatted(kOpenFailedText, name, SystemErrorText(error));
      return decision;
    }
  }
  // The size as the open device has it: an empty card reader has none.
  decision.identity.bytes = device->bytes();
  // The device is closed here even when it was handed over. The size is shown in whole MByte:
  // 100,000,000 bytes shifted right by 20 shows as 95.
  if (device->bytes() < kProbeMinimumDeviceBytes) {
    device->Close();
    wchar_t buffer[kTextChars];
    FormatText(buffer, kTextChars, PickText(kTooSmallText), name.c_str(),
               static_cast<unsigned long long>(decision.identity.bytes >> 20));
    return Refuse(ProbeRefusal::kTooSmall, buffer);
  }
  return decision;
}

std::wstring HandoverText(const std::string& path, const HandoverError& error) {
  std::wstring detail;
  // A system code's text takes precedence over the handover's own message; with neither, the
  // detail stays empty.
  if (error.systemCode != 0) {
    detail = L": " + SystemErrorText(error.systemCode);
  } else if (!error.message.empty()) {
    detail = L" (" + WideFromUtf8(error.message) + L")";
  }
  return PickFormatted(kHandoverTexts[static_cast<size_t>(error.failure)], WideFromUtf8(path),
                       detail);
}

ProbeDeviceDecision TakeProbeDevice(const std::string& path, MediumHandover& handover,
                                    BlockDevice* device) {
  // A failed handover never reaches the judgement. Without a system code of its own it is given
  // kErrorHandover, which makes it an error for callers.
  if (const HandoverError error = handover.Take(path, device)) {
    ProbeDeviceDecision decision;
    decision.systemCode = error.systemCode != 0 ? error.systemCode : kErrorHandover;
    decision.text = HandoverText(path, error);
    return decision;
  }
  ProbeDeviceDecision decision = PrepareProbeDevice(path, device);
  // The handed-over device is closed here on a refusal or an error.
  if (decision.refusal != ProbeRefusal::kNone || decision.systemCode != 0) device->Close();
  return decision;
}

// Returns the names used in the JSON result; a value outside the enum falls through to "none".
const char* ProbeRefusalName(ProbeRefusal refusal) {
  switch (refusal) {
    case ProbeRefusal::kNone:
      return "none";
    case ProbeRefusal::kNotFound:
      return "deviceNotFound";
    case ProbeRefusal::kNotDevice:
      return "notDevice";
    case ProbeRefusal::kPartition:
      return "partition";
    case ProbeRefusal::kSystemDisk:
      return "systemDisk";
    case ProbeRefusal::kMounted:
      return "mounted";
    case ProbeRefusal::kInUse:
      return "deviceInUse";
    case ProbeRefusal::kTooSmall:
      return "deviceTooSmall";
  }
  return "none";
}
