// The quick probe in the desktop program on the offscreen platform, in both languages: the
// button, offered on a removable medium only; the explanation first; the probe of a fake medium
// taken over from udisks2 (a mock on a private bus) in the probe dialog, with its line and its
// verdict; no evidence offering the full test; a refused password leaving the medium as it was;
// and the offer at the start to put back what a cut-off probe left.
#include <QLabel>
#include <QProgressBar>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "engine/session.h"
#include "platform/device_use.h"
#include "platform/removable_media.h"
#include "results/probe_controller.h"
#include "tests/support/dbus_mocks.h"
#include "tests/support/fake_medium.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/state_directory.h"
#include "tests/ui/dialog_probe.h"
#include "tests/ui/fake_desktop.h"
#include "tests/ui/modal_driver.h"
#include "ui/main_dialog.h"

namespace {

// What the probe dialog showed while it ran.
struct ProbeDialogSeen {
  QString caption, line;
  bool stopEnabled = false;
  int bar = -1;
};

// The main dialog's quick probe on `folder`, the user answering the questions `answers`; the
// probe dialog watched until it closes by itself.
ProbeDialogSeen ClickQuickProbe(QDialog* main, FakeDesktop& desktop, std::deque<bool> answers) {
  desktop.nextAnswers = std::move(answers);
  ProbeDialogSeen seen;
  DriveModalDialogs([&] { Click(main, "IDC_QUICK_PROBE"); },
                    {[&](QDialog* probe) {
                      seen.caption = probe->windowTitle();
                      WaitFor([&] { return !Text(probe, "IDC_PROBE_LINE").isEmpty(); });
                      seen.line = Text(probe, "IDC_PROBE_LINE");
                      seen.stopEnabled = Enabled(probe, "IDC_PROBE_BAR") && Enabled(probe, "IDCANCEL");
                      seen.bar = Find<QProgressBar>(probe, "IDC_PROBE_BAR")->value();
                      WaitFor([probe] { return !probe->isVisible(); });
                    }});
  return seen;
}

bool Mounted(const FakeMedium& medium) {
  return QueryDeviceUse(medium.device(), {}).use == DeviceUse::kMounted;
}

std::string Photo(const FakeMedium& medium) {
  std::ifstream file(medium.root() + "/photo.jpg");
  std::string text;
  std::getline(file, text);
  return text;
}

}  // namespace

class QuickProbeTest : public DialogTestCase {
  Q_OBJECT

 private slots:
  void theButtonIsOfferedOnARemovableMediumInBothLanguages() {
    ScratchDir dir;
    FakeDesktop desktop;
    StandInVolume(5000, 7629);
    WithMainDialog([&](QDialog* main) {
      QCOMPARE(Text(main, "IDC_QUICK_PROBE"), QStringLiteral("快速检查"));
      QVERIFY(!Enabled(main, "IDC_QUICK_PROBE"));
      SetRemovableDeviceQueryForTesting([](const wchar_t*) { return std::string(); });
      ChooseFolder(desktop, main, dir.path());
      QVERIFY(!Enabled(main, "IDC_QUICK_PROBE"));
      SetRemovableDeviceQueryForTesting([](const wchar_t*) { return std::string("/dev/sdz"); });
      Click(main, "IDC_REFRESH");
      QVERIFY(Enabled(main, "IDC_QUICK_PROBE"));
      Click(main, "IDC_LANGUAGE_1");
      QCOMPARE(Text(main, "IDC_QUICK_PROBE"), QStringLiteral("快速檢查"));
      Click(main, "IDC_LANGUAGE_0");
      QCOMPARE(Text(main, "IDC_QUICK_PROBE"), QStringLiteral("快速检查"));

      // No to the explanation: nothing happens.
      desktop.nextAnswers = {false};
      Click(main, "IDC_QUICK_PROBE");
      QCOMPARE(desktop.questions.size(), size_t{1});
      QVERIFY(desktop.questions[0].contains("快速检查会检查 " + QString::fromStdString(dir.path()) +
                                            " 所在的整个媒介 (/dev/sdz)"));
      for (const char* part : {"文件系统会被卸载", "大约需要一分钟", "写回并核对", "输入密码"}) {
        QVERIFY2(desktop.questions[0].contains(QString::fromUtf8(part)), part);
      }
      Click(main, "IDC_LANGUAGE_1");
      desktop.nextAnswers = {false};
      Click(main, "IDC_QUICK_PROBE");
      for (const char* part : {"快速檢查會檢查", "檔案系統會被卸載", "大約需要一分鐘", "寫回並核對",
                               "輸入密碼"}) {
        QVERIFY2(desktop.questions[1].contains(QString::fromUtf8(part)), part);
      }
      QVERIFY(desktop.messages.empty());
    });
  }

  void probesAFakeMediumTakenOverFromUdisks_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("fake");
    QTest::newRow("a fake, simplified") << 0 << true;
    QTest::newRow("a sound medium, traditional") << 1 << false;
  }

  void probesAFakeMediumTakenOverFromUdisks() {
    QFETCH(int, language);
    QFETCH(bool, fake);
    if (std::string why = FakeMedium::WhyUnavailable(); !why.empty()) QSKIP(why.c_str());
    if (std::string why = DbusMock::WhyUnavailable(); !why.empty()) QSKIP(why.c_str());
    OwnStateDirectory state;
    FakeMedium medium;
    FakeMedium::Options options{.claimedMB = 512};
    if (fake) options = {.claimedMB = 512, .realMB = 256, .storage = FakeMedium::Storage::kDropReadZeros};
    QVERIFY(medium.Attach(options));
    std::ofstream(medium.root() + "/photo.jpg") << "a photo";
    ScratchDir scratch;
    MockUdisks udisks({.devices = {medium.device()}}, scratch.File("log"));
    QVERIFY(udisks.Ready());
    const std::string device = medium.device();
    SetRemovableDeviceQueryForTesting([device](const wchar_t*) { return device; });
    FakeDesktop desktop;
    WithMainDialog([&](QDialog* main) {
      if (language == 1) Click(main, "IDC_LANGUAGE_1");
      ChooseFolder(desktop, main, medium.root());
      QVERIFY(Enabled(main, "IDC_QUICK_PROBE"));
      // Yes to the explanation; No to the full test that no evidence offers.
      const ProbeDialogSeen seen = ClickQuickProbe(main, desktop, {true, false});
      QCOMPARE(seen.caption, language == 1 ? QStringLiteral("Kestrum | 快速檢查")
                                           : QStringLiteral("Kestrum | 快速检查"));
      QVERIFY2(seen.line.startsWith(language == 1 ? "快速檢查" : "快速检查"), qPrintable(seen.line));
      QVERIFY(seen.stopEnabled);
      if (fake) {
        QCOMPARE(desktop.messages.size(), size_t{1});
        QCOMPARE(desktop.messages[0].kind, MessageKind::kRefusal);
        QVERIFY2(desktop.messages[0].text.contains("快速检查发现这是一个假容量的媒介"),
                 qPrintable(desktop.messages[0].text));
        QVERIFY(desktop.messages[0].text.contains("已全部恢复原样并核对无误"));
      } else {
        QCOMPARE(desktop.questions.size(), size_t{2});
        QVERIFY2(desktop.questions[1].contains("快速檢查在它觸及的部分中沒有發現假容量的跡象"),
                 qPrintable(desktop.questions[1]));
        QVERIFY(desktop.questions[1].endsWith("現在進行完整的測試 (寫入並測試) 嗎?"));
        QVERIFY(desktop.messages.empty());
      }
      // Mounted again where it was, its files as they were, the target's status shown anew.
      QVERIFY(Mounted(medium));
      QCOMPARE(Photo(medium), std::string("a photo"));
      QVERIFY(Enabled(main, "IDC_QUICK_PROBE"));
    });
    QVERIFY(!std::filesystem::exists(state.journals()) ||
            std::filesystem::is_empty(state.journals()));
    QCOMPARE(udisks.Calls(), (std::vector<std::string>{"ResolveDevice", "Unmount", "ResolveDevice",
                                                       "OpenDevice", "Mount"}));
  }

  void aRefusedPasswordLeavesTheMediumAsItWas() {
    if (std::string why = FakeMedium::WhyUnavailable(); !why.empty()) QSKIP(why.c_str());
    if (std::string why = DbusMock::WhyUnavailable(); !why.empty()) QSKIP(why.c_str());
    OwnStateDirectory state;
    FakeMedium medium;
    QVERIFY(medium.Attach({.claimedMB = 128}));
    std::ofstream(medium.root() + "/photo.jpg") << "a photo";
    ScratchDir scratch;
    MockUdisks udisks({.devices = {medium.device()}, .refuse = "OpenDevice"}, scratch.File("log"));
    QVERIFY(udisks.Ready());
    const std::string device = medium.device();
    SetRemovableDeviceQueryForTesting([device](const wchar_t*) { return device; });
    FakeDesktop desktop;
    WithMainDialog([&](QDialog* main) {
      ChooseFolder(desktop, main, medium.root());
      ClickQuickProbe(main, desktop, {true});
      QCOMPARE(desktop.messages.size(), size_t{1});
      QVERIFY2(desktop.messages[0].text.startsWith(
                   "没有获得授权, 快速检查没有触碰 " + QString::fromStdString(device)),
               qPrintable(desktop.messages[0].text));
      QVERIFY(Mounted(medium));
      QCOMPARE(Photo(medium), std::string("a photo"));
    });
    QVERIFY(!std::filesystem::exists(state.journals()) ||
            std::filesystem::is_empty(state.journals()));
  }

  // Windows's route where the program may not open devices itself, taken here with a plain
  // kestrum-cli: it probes, reports its line and verdict back, and stops when the dialog's Stop
  // asks, putting the data back.
  void theElevatedRouteProbesInKestrumCliAndStopsWhenAsked() {
    if (std::string why = FakeMedium::WhyUnavailable(); !why.empty()) QSKIP(why.c_str());
    OwnStateDirectory state;
    SetProbeRouteForTesting(ProbeRoute::kElevatedProgram, KESTRUM_CLI);
    FakeMedium fake, sound;
    QVERIFY(fake.Attach({.claimedMB = 256, .realMB = 128,
                         .storage = FakeMedium::Storage::kDropReadZeros, .bare = true}));
    QVERIFY(sound.Attach({.claimedMB = 128, .bare = true}));
    QVERIFY(sound.Control("stall-after written " + std::to_string(4 << 20) + " 3000"));
    const std::vector<uint8_t> before = sound.ReadMedium();
    ScratchDir folder;
    std::string device = fake.device();
    SetRemovableDeviceQueryForTesting([&device](const wchar_t*) { return device; });
    FakeDesktop desktop;
    WithMainDialog([&](QDialog* main) {
      ChooseFolder(desktop, main, folder.path());
      const ProbeDialogSeen seen = ClickQuickProbe(main, desktop, {true});
      QVERIFY2(seen.line.startsWith("快速检查"), qPrintable(seen.line));
      QCOMPARE(desktop.messages.size(), size_t{1});
      QVERIFY2(desktop.messages[0].text.contains("快速检查发现这是一个假容量的媒介"),
               qPrintable(desktop.messages[0].text));
      QVERIFY(desktop.messages[0].text.contains("已全部恢复原样并核对无误"));

      device = sound.device();
      Click(main, "IDC_REFRESH");
      desktop.nextAnswers = {true};
      DriveModalDialogs([&] { Click(main, "IDC_QUICK_PROBE"); },
                        {[&](QDialog* probe) {
                          QVERIFY(WaitFor([&] {
                            return sound.HelperLog().find("stalling") != std::string::npos;
                          }));
                          Click(probe, "IDCANCEL");
                          QVERIFY(WaitFor([probe] { return !probe->isVisible(); }));
                        }});
      QCOMPARE(desktop.messages.size(), size_t{2});
      QCOMPARE(desktop.messages[1].kind, MessageKind::kNote);
    });
    SetProbeRouteForTesting(std::nullopt, "");
    QVERIFY(sound.ReadMedium() == before);
    // Neither a journal nor a report is left.
    QVERIFY(std::filesystem::is_empty(state.journals()));
  }

  // A journal that cannot be read stands for any that cannot be put back: it is kept.
  void atTheStartItOffersToPutBackWhatACutOffProbeLeft_data() {
    QTest::addColumn<bool>("elevated");
    QTest::newRow("in this process") << false;
    QTest::newRow("in kestrum-cli") << true;
  }

  void atTheStartItOffersToPutBackWhatACutOffProbeLeft() {
    QFETCH(bool, elevated);
    OwnStateDirectory state;
    if (elevated) SetProbeRouteForTesting(ProbeRoute::kElevatedProgram, KESTRUM_CLI);
    const std::string journal = state.AddJournal("probe-1");
    FakeDesktop desktop;
    desktop.nextAnswers = {true};
    CKestrumDlg dialog;
    // The offer runs the probe dialog from within the main dialog's loop; the main dialog is
    // closed once the message is out, never from a wait nested in the probe dialog's loop.
    QElapsedTimer since;
    since.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* active = QApplication::activeModalWidget();
      if (active == nullptr || active->objectName() != "IDD_MAIN_DIALOG") return;
      if (desktop.messages.empty() && since.elapsed() < 120000) return;
      poll.stop();
      QTest::keyClick(active, Qt::Key_Escape);
    });
    poll.start(5);
    dialog.DoModal();
    SetProbeRouteForTesting(std::nullopt, "");
    QCOMPARE(desktop.questions.size(), size_t{1});
    QVERIFY2(desktop.questions[0].startsWith("有 1 次快速检查被中断"), qPrintable(desktop.questions[0]));
    QVERIFY(desktop.questions[0].contains(QString::fromStdString(state.journals())));
    QCOMPARE(desktop.messages.size(), size_t{1});
    QCOMPARE(desktop.messages[0].kind, MessageKind::kRefusal);
    QVERIFY2(desktop.messages[0].text.contains("日志已损坏或不完整"),
             qPrintable(desktop.messages[0].text));
    QVERIFY(std::filesystem::exists(journal));
  }
};

QTEST_MAIN(QuickProbeTest)
#include "quick_probe_test.moc"
