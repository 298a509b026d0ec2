// The main window and the report as a user sees them: no clipped text at
// 1280x800 (also under QT_SCALE_FACTOR=2, which CTest runs this program
// with), a tab order that follows the layout, the keyboard shortcuts, and
// screenshots of both windows under the build folder.
#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "engine/trace/trace.h"
#include "shell/report_view.h"
#include "tests/shell/shell_test_support.h"

namespace tandrel::shell::testing {

// Measures one window that the tests share. Qt Test calls initTestCase first, which loads the
// example project and syncs it, then runs the other slots in the order they are declared. The
// later tests look at the window as the earlier ones leave it, so a slot that changes the current
// tab or the loaded project affects those after it.
class LayoutTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void textIsNeverClipped();
  void tabOrderFollowsTheLayout();
  void openSyncAndSaveHaveShortcuts();
  void reportNeedsNoSidewaysScrolling();

 private:
  static QString screenshot_name(const QString& what);
  static void save_screenshot(QWidget& widget, const QString& what);

  // Declared before window_ and so destroyed after it: the folder is still there while the window
  // closes.
  QTemporaryDir folder_;
  std::unique_ptr<WindowController> window_;
};

QString LayoutTest::screenshot_name(const QString& what) {
  const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                            ? qEnvironmentVariable("QT_SCALE_FACTOR")
                            : QStringLiteral("1");
  return QStringLiteral(TANDREL_SCREENSHOT_DIR "/%1@%2x.png").arg(what, scale);
}

void LayoutTest::save_screenshot(QWidget& widget, const QString& what) {
  // Layouts settle on posted events: let them run before the picture is taken.
  QTest::qWait(50);
  // Saving an image does not create missing folders. mkpath also returns true when the folder is
  // already there, so repeated calls are fine.
  QVERIFY(QDir().mkpath(QStringLiteral(TANDREL_SCREENSHOT_DIR)));
  QVERIFY(widget.grab().save(screenshot_name(what)));
}

// Checks the window's size before the sync, then takes pictures of the results and the report. The
// synced report stays loaded for reportNeedsNoSidewaysScrolling.
void LayoutTest::initTestCase() {
  pairloom::trace::set_sink({});
  QVERIFY(folder_.isValid());
  window_ = make_window(folder_);
  // Default settings, so that the layout and the pictures start from the same choices in each run.
  window_->set_preferences(Preferences{});
  QVERIFY(window_->open_file(example_project()));
  QVERIFY(wait_until_idle(*window_));
  QCOMPARE(window_->loaded_path(), example_project());
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  // The minimum size shows that the window can fit into 1280x800; the comparison of size() below
  // shows that it really has that size. Both are in Qt's logical pixels, so the numbers hold at
  // scale 2 as well.
  QVERIFY(window_->minimumSizeHint().width() <= 1280);
  QVERIFY(window_->minimumSizeHint().height() <= 800);
  QCOMPARE(window_->size(), QSize(1280, 800));
  save_screenshot(*window_, QStringLiteral("main-window"));

  QVERIFY(window_->sync_bins());
  QVERIFY(wait_until_idle(*window_));
  QVERIFY(window_->report_view().has_report());
  save_screenshot(*window_, QStringLiteral("results-table"));
  // The report tab stays in front after this, so textIsNeverClipped measures that page and not the
  // results page.
  window_->result_tabs().setCurrentWidget(&window_->report_view());
  save_screenshot(*window_, QStringLiteral("report-tab"));
}

// Every label, button and box title gets at least the room its text asks for.
void LayoutTest::textIsNeverClipped() {
  QTest::qWait(50);
  for (QWidget* top : {static_cast<QWidget*>(window_.get())}) {
    for (QWidget* widget : top->findChildren<QWidget*>()) {
      // Widgets on a tab page that is not in front are hidden relative to the window and may not
      // have been laid out, so their sizes say nothing.
      if (!widget->isVisibleTo(top)) {
        continue;
      }
      const bool has_text = qobject_cast<QLabel*>(widget) != nullptr ||
                            qobject_cast<QAbstractButton*>(widget) != nullptr ||
                            qobject_cast<QGroupBox*>(widget) != nullptr ||
                            qobject_cast<QSpinBox*>(widget) != nullptr;
      if (!has_text) {
        continue;
      }
      auto* label = qobject_cast<QLabel*>(widget);
      // A wrapping label can take any width but needs more height the narrower it gets. It is
      // therefore asked for the height at its present width, and the wanted width of 0 leaves the
      // height as the one thing that can fail. Other widgets are held to their minimum size hint
      // in both directions.
      const QSize wanted = label != nullptr && label->wordWrap()
                               ? QSize(0, label->heightForWidth(label->width()))
                               : widget->minimumSizeHint();
      // Names the widget in a failure message. A widget without a "text" property, such as a group
      // box, gives an empty string there.
      const QString what = widget->metaObject()->className() + QStringLiteral(" ") +
                           widget->objectName() + QStringLiteral(" ") +
                           widget->property("text").toString();
      QVERIFY2(widget->width() >= wanted.width() && widget->height() >= wanted.height(),
               qPrintable(what + QStringLiteral(": %1x%2 for %3x%4")
                                     .arg(widget->width())
                                     .arg(widget->height())
                                     .arg(wanted.width())
                                     .arg(wanted.height())));
    }
  }
}

// Tab goes from the file down the settings to the sync buttons under them,
// then to the results.
void LayoutTest::tabOrderFollowsTheLayout() {
  // Names the stops whose order matters. Widgets in the chain that are not listed here are passed
  // over, so adding one does not break the test.
  const QStringList expected = {QStringLiteral("openButton"),
                                QStringLiteral("pictureTimecode0"),
                                QStringLiteral("soundTimecode0"),
                                QStringLiteral("offsetAdjustment"),
                                QStringLiteral("trim0"),
                                QStringLiteral("nameAfter0"),
                                QStringLiteral("addSynced"),
                                QStringLiteral("logNotesFrom0"),
                                QStringLiteral("keepCameraAudio"),
                                QStringLiteral("newBins0"),
                                QStringLiteral("makeMulticlips"),
                                QStringLiteral("multiclipAngles"),
                                QStringLiteral("cameraAudioTracks"),
                                QStringLiteral("syncBinsButton"),
                                QStringLiteral("filter0"),
                                QStringLiteral("resultsSearch"),
                                QStringLiteral("resultsTable")};
  QStringList chain;
  QWidget* start = window_->findChild<QWidget*>(expected.front());
  QVERIFY(start != nullptr);
  QWidget* widget = start;
  // The focus chain is a ring, so the walk ends when it is back at the open button. The condition
  // comes last because the walk also begins there. The chain includes hidden widgets, which is why
  // the results are found even while the report tab is in front.
  do {
    if (expected.contains(widget->objectName()) && !chain.contains(widget->objectName())) {
      chain << widget->objectName();
    }
    widget = widget->nextInFocusChain();
  } while (widget != start);
  // Compares whole lists, so a listed widget that is missing from the window fails the test just
  // as a wrong order does.
  QCOMPARE(chain, expected);
}

void LayoutTest::openSyncAndSaveHaveShortcuts() {
  // Open and Save use the platform's standard keys, which Qt looks up; the other two are spelled
  // out.
  const QList<std::pair<QString, QKeySequence>> actions = {
      {QStringLiteral("openAction"), QKeySequence::Open},
      {QStringLiteral("syncBinsAction"), QKeySequence(QStringLiteral("Ctrl+B"))},
      {QStringLiteral("saveProjectAction"), QKeySequence::Save},
      {QStringLiteral("saveClipLogAction"), QKeySequence(QStringLiteral("Ctrl+L"))}};
  for (const auto& [name, keys] : actions) {
    auto* action = window_->findChild<QAction*>(name);
    QVERIFY2(action != nullptr, qPrintable(name));
    QCOMPARE(action->shortcut(), keys);
  }
}

void LayoutTest::reportNeedsNoSidewaysScrolling() {
  window_->result_tabs().setCurrentWidget(&window_->report_view());
  // Gives the page time to be laid out after the tab change, since the scroll range read below
  // depends on the text view's width.
  QTest::qWait(50);
  auto* text = window_->report_view().findChild<QPlainTextEdit*>(QStringLiteral("reportText"));
  QVERIFY(text != nullptr);
  // An empty report would pass the scrolling check without proving anything.
  QVERIFY(!text->toPlainText().isEmpty());
  QCOMPARE(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  // A maximum of 0, which is also the bar's usual minimum, means there is nothing to scroll to
  // sideways.
  QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
}

}  // namespace tandrel::shell::testing

// Real widgets are shown and grabbed, so this needs the full application object and not just the
// core one.
QTEST_MAIN(tandrel::shell::testing::LayoutTest)
#include "layout_test.moc"
