// The progress dialog on the offscreen platform, opened from the main dialog on a real scratch
// directory and run by the real worker: a clean write-and-verify run to its end, the same on a
// memory file system whose reads no medium answers, a verify run on damaged files, a stop while
// writing, Escape and Enter during and after a run, and the copy of the result box to the
// clipboard.
#include "ui/progress_dialog.h"

#include <unistd.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QtTest>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/session.h"
#include "resources/resource_ids.h"
#include "resources/version.h"
#include "results/line_breaks.h"
#include "tests/support/dbus_mocks.h"
#include "tests/support/fake_medium.h"
#include "tests/support/pattern_files.h"
#include "tests/support/predicted_counts.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/session_fixture.h"
#include "tests/ui/dialog_probe.h"
#include "tests/ui/fake_desktop.h"
#include "tests/ui/modal_driver.h"
#include "ui/progress_display.h"

namespace {

constexpr uint64_t MB = 1048576;
const QColor kErrorBar(218, 38, 38);

QString Note(uint64_t requestedMB, uint64_t totalMB) {
  return QStringLiteral(
             "注意: 只测试 %1 MByte,而总容量为 %2 MByte,所以此测试将无法找到所有错误.为了得到最"
             "佳结果,请在测试前格式化媒介.(NTFS卷上保留了少量容量,因此看到此信息是正常的)")
      .arg(requestedMB)
      .arg(totalMB);
}

// `text` as the result box holds it: its long lines broken to fit the box.
QString InBox(const QString& text) {
  return QString::fromStdWString(BreakLongLines(text.toStdWString(), ResultBoxColumns()));
}

// Chooses `dir` in the main dialog, types `sizeMB` unless it is empty and clicks `button`;
// `interact` runs with the progress dialog that opens. Returns whether one opened.
bool StartRun(FakeDesktop& desktop, QDialog* main, const ScratchDir& dir, const char* sizeMB,
              const char* button, const std::function<void(QDialog*)>& interact) {
  ChooseFolder(desktop, main, dir.path());
  if (*sizeMB != '\0') QTest::keyClicks(Find<QLineEdit>(main, "IDC_SIZE_MB"), sizeMB);
  return DriveModalDialogs([&] { Click(main, button); }, {interact}) == 1;
}

// The end of a finished write-and-verify run's text: both speed lines and the version line.
// The line behind the result of a verify-only run of `sizeMB` MByte of test files that end
// inside their last one.
QString EndEarlyLine(int language, uint64_t sizeMB) {
  const QString line =
      language == 1 ? QStringLiteral(
                          "注意: 測試用檔案在 %1 MByte 處就結束了 (最後一個檔案不足 1024 MByte), "
                          "寫入可能曾被中斷. 只檢查了這 %1 MByte, 而不是整個媒介\r\n")
                    : QStringLiteral(
                          "注意: 测试用文件在 %1 MByte 处就结束了 (最后一个文件不足 1024 MByte), "
                          "写入可能曾被中断. 只检查了这 %1 MByte, 而不是整个媒介\r\n");
  return line.arg(sizeMB);
}

QString WriteRunSummary() {
  const TestProgress p = CopyProgress();
  return QStringLiteral("写入速度: %1\r\n读取速度: %2\r\nKestrum  V" KESTRUM_VERSION "\r\n")
      .arg(SpeedText(p.writtenMB, p.writeStartTime, p.writeNowTime, p.perfFrequency),
           SpeedText(p.verifiedMB, p.verifyStartTime, p.verifyNowTime, p.perfFrequency));
}

bool WriteHasBegun() {
  return WaitFor([] { return CopyProgress().writtenMB >= 1; });
}

// A write test of 100000 MByte on a stand-in volume, started from the main dialog: `during`
// runs with the progress dialog once writing has begun (a dialog it leaves open gets Escape),
// `after` with the main dialog once the progress dialog has closed.
void DuringALongWrite(const std::function<void(QDialog* run, FakeDesktop& desktop)>& during,
                      const std::function<void(QDialog* main, const ScratchDir& dir)>& after) {
  ScratchDir dir;
  FakeDesktop desktop;
  StandInVolume(200000, 300000);
  WithMainDialog([&](QDialog* main) {
    const bool opened =
        StartRun(desktop, main, dir, "100000", "IDC_WRITE_VERIFY", [&](QDialog* run) {
          QVERIFY(WriteHasBegun());
          during(run, desktop);
        });
    QVERIFY(opened);
    QCOMPARE(QApplication::activeModalWidget(), main);
    after(main, dir);
  });
}

// The rows of a test that runs in either language: its column "language", 0 or 1.
void AddLanguageRows() {
  QTest::addColumn<int>("language");
  QTest::newRow("simplified") << 0;
  QTest::newRow("traditional") << 1;
}

// Gives the result box the focus, as a click into it would, and returns it.
QWidget* FocusResultBox(QDialog* run) {
  auto* box = Find<QPlainTextEdit>(run, "IDC_RESULT_TEXT");
  box->setFocus(Qt::MouseFocusReason);
  if (!WaitFor([box] { return QApplication::focusWidget() == box; }, 5000)) {
    qWarning("the result box did not take the focus");
  }
  return box;
}

}  // namespace

class ProgressDialogTest : public DialogTestCase {
  Q_OBJECT

 private slots:
  void aWriteAndVerifyRunEndsCleanAndLeavesItsFiles() {
    ScratchDir dir;
    FakeDesktop desktop;
    StandInVolume(5000, 7629);
    WithMainDialog([&](QDialog* main) {
      const bool opened = StartRun(desktop, main, dir, "4", "IDC_WRITE_VERIFY", [&](QDialog* run) {
        QCOMPARE(run->windowTitle(), QStringLiteral("Kestrum | 执行中"));
        QVERIFY(WaitUntilFinished(run));
        const QString expected = QStringLiteral(
                                     "警告: 只测试了 4 MByte(共 7629 MByte)\r\n"
                                     "测试已完成,没有发现错误.\r\n"
                                     "现在可以删除测试用文件 *.kst 或再次进行测试\r\n") +
                                 WriteRunSummary();
        QCOMPARE(Text(run, "IDC_RESULT_TEXT"), AsShown(expected));
        QCOMPARE(Text(run, "IDC_WRITE_AMOUNT"), QStringLiteral("4 MByte"));
        QCOMPARE(Text(run, "IDC_VERIFY_AMOUNT"), QStringLiteral("4 MByte"));
        QCOMPARE(Find<QProgressBar>(run, "IDC_PROGRESS_BAR")->value(), 100);
        QCOMPARE(BarColor(run, "IDC_PROGRESS_BAR"), run->palette().color(QPalette::Highlight));
        QVERIFY(BarColor(run, "IDC_PROGRESS_BAR") != kErrorBar);
        QCOMPARE(TextBackgrounds(run, "IDC_RESULT_TEXT"), QStringList{"none"});

        Click(run, "IDC_COPY");
        QCOMPARE(desktop.clipboard, expected);
        Click(run, "IDCANCEL");
        QVERIFY(!run->isVisible());
      });
      QVERIFY(opened);
      QCOMPARE(desktop.messages.size(), size_t{1});
      QCOMPARE(desktop.messages[0].text, Note(4, 7629));
      QVERIFY(desktop.messages[0].kind == MessageKind::kNote);

      QCOMPARE(QApplication::activeModalWidget(), main);
      QCOMPARE(Text(main, "IDC_FILE_STATUS"), QStringLiteral("存在测试用文件: 4 MByte"));
      QVERIFY(Enabled(main, "IDC_VERIFY"));
      QVERIFY(Enabled(main, "IDC_WRITE_VERIFY"));  // it would ask to continue them
      QCOMPARE(FileSize(dir.File("1.kst")), 4 * MB);
    });
  }

  // Where memory may answer the reads, the note says so before the run and the result after it.
  void aCleanRunWhereMemoryMayAnswerTheReadsSaysSoBeforeAndAfter() {
    if (std::string why = WhyNoMemoryFileSystem(); !why.empty()) QSKIP(why.c_str());
    ScratchDir dir(kMemoryFileSystem);
    FakeDesktop desktop;
    StandInVolume(5000, 7629);
    WithMainDialog([&](QDialog* main) {
      const bool opened = StartRun(desktop, main, dir, "4", "IDC_WRITE_VERIFY", [&](QDialog* run) {
        QVERIFY(WaitUntilFinished(run));
        const QString expected =
            QStringLiteral(
                "警告: 只测试了 4 MByte(共 7629 MByte)\r\n"
                "测试已完成,没有发现错误, 但读取的数据可能来自系统的内存而不是媒介, "
                "所以此结果不能证明媒介完好.\r\n"
                "请保留测试用文件 *.kst, 拔出并重新插入媒介, 然后再只进行一次测试\r\n") +
            WriteRunSummary();
        QCOMPARE(Text(run, "IDC_RESULT_TEXT"), AsShown(InBox(expected)));
        Click(run, "IDCANCEL");
      });
      QVERIFY(opened);
      QCOMPARE(desktop.messages.size(), size_t{2});
      QCOMPARE(desktop.messages[0].text, Note(4, 7629));
      QCOMPARE(desktop.messages[1].text,
               QStringLiteral("注意: 在此文件系统 (tmpfs) 上, 读取的数据可能来自系统的内存而不是"
                              "媒介, 本程序无法排除这一点.所以写入期间不会抽查媒介是否丢失了数据."
                              "为了得到可靠的结果, 请在写入后拔出并重"
                              "新插入媒介, 然后只进行测试, 或以有权读取该设备的用户运行本程序."));
      QVERIFY(desktop.messages[1].kind == MessageKind::kNote);
    });
  }

  void aVerifyRunOnDamagedFilesShowsTheReportInRed() {
    ScratchDir dir;
    WritePatternFile(dir.File("1.kst"), 0, 2);
    FlipBits(dir.File("1.kst"), MB + 8, 0x01);
    FakeDesktop desktop;
    StandInVolume(5000, 7629);
    WithMainDialog([&](QDialog* main) {
      const bool opened = StartRun(desktop, main, dir, "", "IDC_VERIFY", [&](QDialog* run) {
        QVERIFY(WaitUntilFinished(run));
        const TestProgress p = CopyProgress();
        const QString expected =
            (QStringLiteral("警告: 只测试了 2 MByte(共 7629 MByte)\r\n"
                            "媒介可能有问题\r\n"
                            "1,9 MByte OK (4095 扇区en)\r\n"
                            "0,5 KByte 数据丢失 (1 扇区)\r\n"
                            "详情:0 KByte 覆盖 (0 扇区en)\r\n"
                            "0,5 KByte 略有变化 (< 8 位/扇区, 1 扇区)\r\n"
                            "0 KByte 已损坏 (0 扇区en)\r\n"
                            "0 KByte 别名内存 (0 扇区en)\r\n"
                            "第一个错误位于偏移: 0x0000000000100008\r\n"
                            "预期: 0x0010000000f00011\r\n"
                            "找到: 0x0010000000f00010\r\n"
                            "Kestrum  V" KESTRUM_VERSION "\r\n") +
             EndEarlyLine(0, 2) +
             QStringLiteral("读取速度: %1\r\n"
                            "Kestrum  V" KESTRUM_VERSION "\r\n"))
                .arg(SpeedText(p.verifiedMB, p.verifyStartTime, p.verifyNowTime, p.perfFrequency));
        QCOMPARE(Text(run, "IDC_RESULT_TEXT"), AsShown(InBox(expected)));
        QCOMPARE(Text(run, "IDC_WRITE_AMOUNT"), QString());  // no write pass
        QCOMPARE(Text(run, "IDC_VERIFY_AMOUNT"), QStringLiteral("2 MByte"));
        QCOMPARE(BarColor(run, "IDC_PROGRESS_BAR"), kErrorBar);
        QCOMPARE(TextBackgrounds(run, "IDC_RESULT_TEXT"), QStringList{"#ffcdcd"});

        Click(run, "IDC_COPY");
        QCOMPARE(desktop.clipboard, InBox(expected));
        Click(run, "IDCANCEL");
        QVERIFY(!run->isVisible());
      });
      QVERIFY(opened);
      QVERIFY(desktop.messages.empty());  // a verify run has no note
      QCOMPARE(Text(main, "IDC_FILE_STATUS"), QStringLiteral("存在测试用文件: 2 MByte"));
      QVERIFY(Enabled(main, "IDC_VERIFY"));
    });
  }

  void aVerifyRunOnAnUnreadableSectorShowsTheReadErrorAndTheUnreadableLine_data() {
    AddLanguageRows();
  }

  void aVerifyRunOnAnUnreadableSectorShowsTheReadErrorAndTheUnreadableLine() {
    QFETCH(int, language);
    if (const std::string why = FakeMedium::WhyUnavailable(); !why.empty()) {
      QSKIP(why.c_str());
    }
    constexpr uint64_t kUnreadable = MB + 3 * 512;  // an offset of the test data
    FakeMedium medium;
    QVERIFY(medium.Attach({.claimedMB = 32}));
    WritePatternFile(medium.TestFile(1), 0, 2);
    sync();  // so that the medium knows where the data lies
    const std::vector<MediumRange> at = MediumRangesOf(medium, kUnreadable, kUnreadable + 512);
    QCOMPARE(at.size(), size_t{1});
    QVERIFY(medium.Control("read-error " + std::to_string(at[0].start) + " " +
                           std::to_string(at[0].end)));
    FakeDesktop desktop;
    StandInVolume(5000, 7629);
    WithMainDialog([&](QDialog* main) {
      Click(main, language == 1 ? "IDC_LANGUAGE_1" : "IDC_LANGUAGE_0");
      ChooseFolder(desktop, main, medium.root());
      auto interact = [&](QDialog* run) {
        QVERIFY(WaitUntilFinished(run));
        const TestProgress p = CopyProgress();
        const QString file = QString::fromStdString(medium.TestFile(1));
        const QString simplified = QStringLiteral(
            "无法读取文件 '%1', 偏移 0x100600\r\n"
            "(%2 Code 5)\r\n"
            "警告: 只测试了 2 MByte(共 7629 MByte)\r\n"
            "媒介可能有问题\r\n"
            "1,9 MByte OK (4095 扇区en)\r\n"
            "0,5 KByte 数据丢失 (1 扇区)\r\n"
            "详情:0 KByte 覆盖 (0 扇区en)\r\n"
            "0 KByte 略有变化 (< 8 位/扇区, 0 扇区en)\r\n"
            "0 KByte 已损坏 (0 扇区en)\r\n"
            "0,5 KByte 无法读取 (1 扇区)\r\n"
            "0 KByte 别名内存 (0 扇区en)\r\n"
            "第一个无法读取的扇区位于偏移: 0x0000000000100600\r\n"
            "Kestrum  V" KESTRUM_VERSION
            "\r\n"
            "%4"
            "读取速度: %3\r\n"
            "Kestrum  V" KESTRUM_VERSION "\r\n");
        const QString traditional = QStringLiteral(
            "無法讀取檔案 '%1', 偏移 0x100600\r\n"
            "(%2 Code 5)\r\n"
            "警告: 只測試了 2 MByte(共 7629 MByte)\r\n"
            "媒介可能有問題\r\n"
            "1.9 MByte OK (4095 扇區s)\r\n"
            "0.5 KByte 資料丟失 (1 扇區)\r\n"
            "詳情:0 KByte 覆蓋 (0 扇區s)\r\n"
            "0 KByte 略有變化 (< 8 位/扇區, 0 扇區s)\r\n"
            "0 KByte 已損壞 (0 扇區s)\r\n"
            "0.5 KByte 無法讀取 (1 扇區)\r\n"
            "0 KByte 別名内存 (0 扇區s)\r\n"
            "第一個無法讀取的扇區位於偏移: 0x0000000000100600\r\n"
            "Kestrum  V" KESTRUM_VERSION
            "\r\n"
            "%4"
            "讀取速度: %3\r\n"
            "Kestrum  V" KESTRUM_VERSION "\r\n");
        const QString expected =
            (language == 1 ? traditional : simplified)
                .arg(file, QString::fromStdWString(SystemText(EIO)),
                     SpeedText(p.verifiedMB, p.verifyStartTime, p.verifyNowTime, p.perfFrequency),
                     EndEarlyLine(language, 2));
        QCOMPARE(Text(run, "IDC_RESULT_TEXT"), AsShown(InBox(expected)));
        QCOMPARE(BarColor(run, "IDC_PROGRESS_BAR"), kErrorBar);
        QCOMPARE(TextBackgrounds(run, "IDC_RESULT_TEXT"), QStringList{"#ffcdcd"});
        Click(run, "IDCANCEL");
      };
      QCOMPARE(DriveModalDialogs([&] { Click(main, "IDC_VERIFY"); }, {interact}), 1);
    });
  }

  void theMenuOpensTheChartOfTheRunInEitherLanguage_data() { AddLanguageRows(); }

  void theMenuOpensTheChartOfTheRunInEitherLanguage() {
    QFETCH(int, language);
    const bool simplified = language == 0;
    ScratchDir dir;
    WritePatternFile(dir.File("1.kst"), 0, 3);
    FlipBits(dir.File("1.kst"), MB + 8, 0xFF);  // a corrupted sector in the second MByte
    FakeDesktop desktop;
    StandInVolume(5000, 7629);
    WithMainDialog([&](QDialog* main) {
      Click(main, simplified ? "IDC_LANGUAGE_0" : "IDC_LANGUAGE_1");
      ChooseFolder(desktop, main, dir.path());
      auto interact = [&](QDialog* run) {
        QVERIFY(WaitUntilFinished(run));
        const QStringList items = ChooseFromContextMenu(run, Qt::Key_M);  // the mnemonic
        QCOMPARE(items, QStringList{simplified ? QStringLiteral("按位置的速度和状态...(&M)")
                                               : QStringLiteral("按位置的速度和狀態...(&M)")});

        auto* chart = run->findChild<QWidget*>("IDD_RUN_CHART");
        QVERIFY(chart != nullptr);
        QVERIFY(chart->isVisible());
        QVERIFY(chart->isWindow());
        QCOMPARE(chart->windowTitle(), simplified ? QStringLiteral("按位置的速度和扇区状态")
                                                  : QStringLiteral("按位置的速度和扇區狀態"));
        const QStringList texts = chart->property("chartTexts").toStringList();
        const std::pair<const char*, const char*> legend[] = {
            {"读取速度", "讀取速度"}, {"已损坏", "已損壞"}, {"尚未读取", "尚未讀取"}};
        for (const auto& [simple, traditional] : legend) {
          const QString expected = QString::fromUtf8(simplified ? simple : traditional);
          QVERIFY2(texts.contains(expected), qPrintable(texts.join('|')));
        }
        QVERIFY(texts.contains("位置 (MByte)"));
        // The run's three slices: a point each on the read curve; nothing was written.
        const RunMap map = CopyRunMap();
        QCOMPARE(map.slices, size_t{3});
        QCOMPARE(map.slice[1].corrupted, uint64_t{1});
        QVERIFY(chart->property("chartLinePoints").toList().contains(3));
        QVERIFY(!chart->property("writeSpeedFallMB").isValid());

        // Closed, Ctrl+M in the dialog brings it back.
        chart->close();
        QVERIFY(!chart->isVisible());
        run->activateWindow();  // a shortcut belongs to the active window
        QVERIFY(QTest::qWaitForWindowActive(run));
        QTest::keyClick(run, Qt::Key_M, Qt::ControlModifier);
        QVERIFY(chart->isVisible());
        Click(run, "IDCANCEL");
      };
      QCOMPARE(DriveModalDialogs([&] { Click(main, "IDC_VERIFY"); }, {interact}), 1);
    });
  }

  // A run keeps the computer awake: logind's lock is held while it goes on, gone once it ended.
  void aRunHoldsLogindsLockWhileItGoesOn() {
    if (const std::string why = MockLogind::WhyUnavailable(); !why.empty()) QSKIP(why.c_str());
    MockLogind logind;
    QVERIFY(logind.Ready());
    DuringALongWrite(
        [&](QDialog*, FakeDesktop&) {
          QVERIFY(logind.WaitForInhibitors({"sleep:idle Kestrum block"}));
        },
        [&](QDialog*, const ScratchDir&) { QVERIFY(logind.WaitForInhibitors({})); });
  }

  // A run that ends by itself while the user works in another window is told on the desktop,
  // with its outcome in the current language; a run the user stopped is not.
  void onlyARunThatEndsByItselfIsNotified() {
    if (const std::string why = DbusMock::WhyUnavailable(); !why.empty()) QSKIP(why.c_str());
    ScratchDir logs;
    const std::string log = logs.File("notifications.log");
    MockNotificationDaemon daemon(log);
    QVERIFY(daemon.Ready());
    auto logged = [&] {
      std::ifstream file(log);
      return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    QWidget elsewhere;
    auto lookElsewhere = [&](QDialog* run) {
      elsewhere.show();
      elsewhere.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
      QVERIFY(!run->isActiveWindow());
    };
    DuringALongWrite(
        [&](QDialog* run, FakeDesktop&) {
          lookElsewhere(run);
          Click(run, "IDCANCEL");  // the run stops, and its dialog closes
          QVERIFY(WaitFor([run] { return !run->isVisible(); }));
        },
        [&](QDialog* main, const ScratchDir&) {
          // A run that ends by itself, long enough to be looked away from before its end.
          ScratchDir other;
          FakeDesktop desktop;
          auto* size = Find<QLineEdit>(main, "IDC_SIZE_MB");
          QTest::keyClick(size, Qt::Key_A, Qt::ControlModifier);
          QTest::keyClick(size, Qt::Key_Delete);
          const bool opened =
              StartRun(desktop, main, other, "1024", "IDC_WRITE_VERIFY", [&](QDialog* run) {
                lookElsewhere(run);
                QVERIFY(WaitUntilFinished(run));
                Click(run, "IDCANCEL");
              });
          QVERIFY(opened);
          // Notifications arrive in the order they were sent: one from the stop would come first.
          QVERIFY(WaitFor([&] { return logged().find("Notify") != std::string::npos; }));
          const std::string notified = logged();
          const size_t first = notified.find("Notify");
          QVERIFY2(notified.find("Notify", first + 1) == std::string::npos, notified.c_str());
          QVERIFY2(notified.find("\"Kestrum\"") != std::string::npos, notified.c_str());
          QVERIFY2(notified.find("测试已完成, 没有发现错误") != std::string::npos,
                   notified.c_str());
          QVERIFY2(notified.find("测试已停止") == std::string::npos, notified.c_str());
        });
  }

  // The result of a continued run begins with what it kept, in either language, from the start
  // of the run to its end.
  void theResultOfAContinuedRunNamesTheMByteItKept_data() { AddLanguageRows(); }

  void theResultOfAContinuedRunNamesTheMByteItKept() {
    QFETCH(int, language);
    ScratchDir dir;
    WritePatternFile(dir.File("1.kst"), 0, 3);  // what a write cut off left
    FakeDesktop desktop;
    desktop.nextAnswers = {true};  // continue them
    StandInVolume(5000, 7629);
    const QString kept =
        language == 1 ? QStringLiteral("繼續寫入: 保留已有的 3 MByte 測試用檔案, 在其後寫入\n")
                      : QStringLiteral("继续写入: 保留已有的 3 MByte 测试用文件, 在其后写入\n");
    WithMainDialog([&](QDialog* main) {
      Click(main, language == 1 ? "IDC_LANGUAGE_1" : "IDC_LANGUAGE_0");
      const bool opened = StartRun(desktop, main, dir, "8", "IDC_WRITE_VERIFY", [&](QDialog* run) {
        QVERIFY(Text(run, "IDC_RESULT_TEXT").startsWith(kept));
        QVERIFY(WaitUntilFinished(run));
        const QString result = Text(run, "IDC_RESULT_TEXT");
        QVERIFY2(result.startsWith(kept), qPrintable(result));
        QVERIFY2(result.count(kept) == 1, qPrintable(result));
        Click(run, "IDCANCEL");
      });
      QVERIFY(opened);
      QCOMPARE(desktop.questions.size(), size_t{1});
      QCOMPARE(CopyProgress().writtenMB, uint64_t{5});
      QCOMPARE(FileSize(dir.File("1.kst")), 8 * MB);
    });
  }

  // The result box does not wrap: the program's own long lines are broken to fit it, in either
  // language; a path stays whole.
  void longLinesFitTheResultBox_data() { AddLanguageRows(); }

  void longLinesFitTheResultBox() {
    QFETCH(int, language);
    ScratchDir dir;
    WritePatternFile(dir.File("1.kst"), 0, 2);  // test files that end early
    FakeDesktop desktop;
    StandInVolume(200000, 300000);
    auto linesFit = [](QDialog* run, const QString& path) {
      auto* box = Find<QPlainTextEdit>(run, "IDC_RESULT_TEXT");
      const int width = box->viewport()->width() - 2 * int(box->document()->documentMargin());
      const QFontMetrics metrics(box->font());
      for (const QString& line : box->toPlainText().split('\n')) {
        if (line.contains(path)) continue;
        QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
      }
    };
    WithMainDialog([&](QDialog* main) {
      Click(main, language == 1 ? "IDC_LANGUAGE_1" : "IDC_LANGUAGE_0");
      bool opened = StartRun(desktop, main, dir, "", "IDC_VERIFY", [&](QDialog* run) {
        QVERIFY(WaitUntilFinished(run));
        linesFit(run, QString::fromStdString(dir.path()));
        const QString result = Text(run, "IDC_RESULT_TEXT");
        QVERIFY2(result.contains(AsShown(InBox(EndEarlyLine(language, 2)))), qPrintable(result));
        QVERIFY(!result.contains(AsShown(EndEarlyLine(language, 2))));  // it was broken
        Click(run, "IDCANCEL");
      });
      QVERIFY(opened);

      // Another program takes the name of the first test file while the note is shown: the
      // write ends at once, and the end says how much of the run was checked.
      std::filesystem::remove(dir.File("1.kst"));
      desktop.whileShown = [&](const ShownMessage&) { MakeSparseFile(dir.File("1.kst"), 0); };
      opened = StartRun(desktop, main, dir, "100000", "IDC_WRITE_VERIFY", [&](QDialog* run) {
        QVERIFY(WaitUntilFinished(run));
        linesFit(run, QString::fromStdString(dir.path()));
        const QString checked =
            language == 1 ? QStringLiteral("只檢查了 0 MByte 的測試數據 (共 100000 MByte)\n")
                          : QStringLiteral("只检查了 0 MByte 的测试数据 (共 100000 MByte)\n");
        QVERIFY2(Text(run, "IDC_RESULT_TEXT").contains(checked),
                 qPrintable(Text(run, "IDC_RESULT_TEXT")));
        Click(run, "IDCANCEL");
      });
      QVERIFY(opened);
    });
  }

  // Copied while the run goes on, the result box holds the warning only.
  void stopWhileWritingClosesTheDialogAndKeepsTheFilesWritten() {
    DuringALongWrite(
        [](QDialog* run, FakeDesktop& desktop) {
          Click(run, "IDC_COPY");
          QCOMPARE(desktop.clipboard,
                   QStringLiteral("警告: 只测试了 100000 MByte(共 300000 MByte)\r\n"));
          QCOMPARE(AsShown(desktop.clipboard), Text(run, "IDC_RESULT_TEXT"));
          Click(run, "IDCANCEL");
          QVERIFY(WaitFor([run] { return !run->isVisible(); }));
          QCOMPARE(run->result(), IDCANCEL);
        },
        [](QDialog* main, const ScratchDir& dir) {
          const uint64_t writtenMB = CopyProgress().writtenMB;
          QVERIFY(writtenMB >= 1 && writtenMB < 100000);
          QCOMPARE(FileSize(dir.File("1.kst")), writtenMB * MB);
          QCOMPARE(Text(main, "IDC_FILE_STATUS"),
                   QStringLiteral("存在测试用文件: %1 MByte").arg(writtenMB));
          QVERIFY(Enabled(main, "IDC_VERIFY"));
        });
  }

  void duringARunEscapeAsksForAStopAndTheDialogClosesWhenTheWorkerEnds() {
    DuringALongWrite(
        [](QDialog* run, FakeDesktop&) {
          QTest::keyClick(FocusResultBox(run), Qt::Key_Escape);
          QVERIFY(TestSession.progress.stopRequested);
          QVERIFY(run->isVisible());  // until the worker's notification
          QVERIFY(WaitFor([run] { return !run->isVisible(); }));
          QCOMPARE(run->result(), IDCANCEL);
        },
        [](QDialog*, const ScratchDir&) { QVERIFY(CopyProgress().writtenMB < 100000); });
  }

  void duringARunEnterInTheResultBoxDoesNothing() {
    DuringALongWrite(
        [](QDialog* run, FakeDesktop& desktop) {
          QTest::keyClick(FocusResultBox(run), Qt::Key_Return);
          QVERIFY(run->isVisible());
          QVERIFY(!TestSession.progress.stopRequested);
          QCOMPARE(Text(run, "IDCANCEL"), QStringLiteral("停止"));
          QVERIFY(desktop.clipboard.isEmpty());
        },  // the driver stops the run and closes the dialog
        [](QDialog*, const ScratchDir&) {});
  }

  void afterARunEscapeOrEnterInTheResultBoxCloses_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Return);
  }

  void afterARunEscapeOrEnterInTheResultBoxCloses() {
    QFETCH(int, key);
    ScratchDir dir;
    FakeDesktop desktop;
    StandInVolume(1, 1);
    WithMainDialog([&](QDialog* main) {
      const bool opened = StartRun(desktop, main, dir, "", "IDC_WRITE_VERIFY", [&](QDialog* run) {
        QVERIFY(WaitUntilFinished(run));
        QTest::keyClick(FocusResultBox(run), Qt::Key(key));
        QVERIFY(!run->isVisible());
      });
      QVERIFY(opened);
      QVERIFY(desktop.messages.empty());  // all of a 1 MByte volume: no note
    });
  }
};

QTEST_MAIN(ProgressDialogTest)
#include "progress_dialog_test.moc"
