/*
 * Edits per-camera sound offsets as a two-column table and translates between its rows and rule
 * texts of the form camera=offset. show_rules fills the table from rules, and read_rules turns the
 * rows back into rules, listing the rows it leaves out in a label below. The showing_ flag
 * separates filling by code from typing by the user, so that rulesEdited is emitted for the user's
 * changes only.
 */
#include "shell/camera_offsets_box.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <variant>

#include "engine/session/sync_settings.h"

namespace tandrel::shell {
namespace {

QString cell_text(const QTableWidget& table, int row, int column) {
  // A cell that was never given an item yields a null pointer and reads as empty.
  const QTableWidgetItem* item = table.item(row, column);
  return item ? item->text().trimmed() : QString();
}

}  // namespace

CameraOffsetsBox::CameraOffsetsBox(QWidget* parent) : QGroupBox(tr("Offsets by camera"), parent) {
  setObjectName(QStringLiteral("cameraOffsetsBox"));
  auto* column = new QVBoxLayout(this);
  table_ = new QTableWidget(0, 2);
  table_->setObjectName(QStringLiteral("cameraOffsets"));
  table_->setHorizontalHeaderLabels({tr("Camera or day/camera"), tr("Offset")});
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  table_->verticalHeader()->hide();
  table_->setTabKeyNavigation(false);
  table_->setMaximumHeight(table_->fontMetrics().lineSpacing() * 8);
  table_->setToolTip(
      tr("Slip the sound of one camera's picture clips (\u201cB\u201d), or of its clips of "
         "one day (\u201cDay 2/B\u201d), by frames of the sound or a timecode "
         "(\u201c-01:00:00:00\u201d; HH:MM:SS;FF for drop frame). A camera is a clip's reel "
         "name, else its name up to the first digit; a day is the bin around its innermost "
         "bin"));
  auto* add = new QPushButton(tr("&Add camera"));
  add->setObjectName(QStringLiteral("addCameraOffset"));
  auto* remove = new QPushButton(tr("Remo&ve"));
  remove->setObjectName(QStringLiteral("removeCameraOffset"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch(1);
  problem_ = new QLabel;
  problem_->setObjectName(QStringLiteral("cameraOffsetsProblem"));
  problem_->setWordWrap(true);
  column->addWidget(table_);
  column->addLayout(buttons);
  column->addWidget(problem_);
  connect(add, &QPushButton::clicked, this, [this] {
    // add_row puts items in both cells, so editItem below has one to open. The blank row emits no
    // rulesEdited, since it adds no rule until something is typed.
    add_row({}, {});
    table_->setCurrentCell(table_->rowCount() - 1, 0);
    table_->editItem(table_->item(table_->rowCount() - 1, 0));
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    if (const int row = table_->currentRow(); row >= 0) {
      table_->removeRow(row);
      // Removing a row does not fire itemChanged, so the signal is emitted here.
      Q_EMIT rulesEdited();
    }
  });
  connect(table_, &QTableWidget::itemChanged, this, [this] {
    if (!showing_) {
      Q_EMIT rulesEdited();
    }
  });
}

void CameraOffsetsBox::add_row(const QString& camera, const QString& value) {
  // The earlier value is put back instead of false, because show_rules calls this in a loop with
  // the flag already set and needs it to stay set between rows.
  const bool was_showing = showing_;
  showing_ = true;
  const int row = table_->rowCount();
  table_->insertRow(row);
  table_->setItem(row, 0, new QTableWidgetItem(camera));
  table_->setItem(row, 1, new QTableWidgetItem(value));
  showing_ = was_showing;
}

void CameraOffsetsBox::show_rules(const std::vector<std::string>& rules) {
  showing_ = true;
  table_->setRowCount(0);
  for (const std::string& text : rules) {
    const QString rule = QString::fromStdString(text);
    // Split at the last equals sign, so a camera name may contain one: A=B=-3 gives the camera A=B
    // and the offset -3.
    const qsizetype equals = rule.lastIndexOf(QLatin1Char('='));
    add_row(rule.left(equals), rule.mid(equals + 1));
  }
  problem_->clear();
  showing_ = false;
}

std::vector<std::string> CameraOffsetsBox::read_rules() {
  std::vector<std::string> rules;
  QString problems;
  for (int row = 0; row < table_->rowCount(); ++row) {
    const QString camera = cell_text(*table_, row, 0);
    const QString value = cell_text(*table_, row, 1);
    // A row still blank, as the add button leaves it, is skipped without a message.
    if (camera.isEmpty() && value.isEmpty()) {
      continue;
    }
    if (camera.isEmpty()) {
      problems += tr("Row %1 is left out: it names no camera (the offset of every clip is "
                     "\u201cSlip sound by\u201d)\n")
                      .arg(row + 1);
      continue;
    }
    // The cells are joined into one rule text, B and -12 becoming B=-12, so the engine's parser
    // decides what is valid. It returns either the rule or a string with the reason for refusing
    // it.
    const auto rule =
        pairloom::session::parse_offset_rule((camera + QLatin1Char('=') + value).toStdString());
    if (const auto* why = std::get_if<std::string>(&rule)) {
      problems += tr("Row %1 is left out: %2\n").arg(row + 1).arg(QString::fromStdString(*why));
    } else {
      // The caller gets the engine's wording of the rule, while the table keeps what the user
      // typed.
      rules.push_back(
          pairloom::session::offset_rule_text(std::get<pairloom::session::OffsetRule>(rule)));
    }
  }
  // Set on every read, so messages about rows since corrected disappear.
  problem_->setText(problems.trimmed());
  return rules;
}

}  // namespace tandrel::shell
