// Sound picked by hand in the window: a pick from the results' details pane
// syncs the bins again with every pick (the run is the one Sync Bins makes,
// so the merged clip is the one `tandrel bins --pick` writes); the picks are
// saved to a picks file and loaded from one.
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>
#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "engine/session/picks_file.h"
#include "shell/results_view.h"
#include "shell/window_controller.h"

namespace tandrel::shell {
namespace {

std::string pick_text_of(const pairloom::session::CataloguedClip& clip) {
  return clip.id.empty() ? clip.name : clip.id;
}

}  // namespace

void WindowController::build_pick_actions(QMenu* file) {
  file->addSeparator();
  load_picks_action_ = file->addAction(tr("Load &Picks\u2026"), this, [this] {
    const QString path = QFileDialog::getOpenFileName(this, tr("Load Picks"), save_folder(),
                                                      tr("Picks (*.txt);;All files (*)"));
    if (!path.isEmpty()) {
      load_picks(path);
    }
  });
  load_picks_action_->setObjectName(QStringLiteral("loadPicksAction"));
  save_picks_action_ = file->addAction(tr("Save P&icks\u2026"), this, [this] { save_picks(); });
  save_picks_action_->setObjectName(QStringLiteral("savePicksAction"));
}

void WindowController::take_clip_choices() {
  picture_pick_texts_.clear();
  std::vector<SoundChoice> sounds;
  if (session_) {
    for (const pairloom::session::CataloguedClip& clip : session_->catalogued_clips()) {
      if (clip.kind == pairloom::session::ClipKind::picture) {
        picture_pick_texts_.push_back(pick_text_of(clip));
        continue;
      }
      QString shown = QString::fromStdString(clip.name);
      shown += QStringLiteral(" \u2014 ") +
               (clip.bin_path.empty() ? tr("no bin") : QString::fromStdString(clip.bin_path));
      if (!clip.id.empty()) {
        shown += QStringLiteral(" [%1]").arg(QString::fromStdString(clip.id));
      }
      sounds.push_back({shown, pick_text_of(clip)});
    }
  }
  results_->set_sound_choices(std::move(sounds));
}

bool WindowController::pick_sound(std::size_t picture, const std::string& sound) {
  if (busy() || !session_ || picture >= picture_pick_texts_.size()) {
    return false;
  }
  const std::string& picture_text = picture_pick_texts_[picture];
  // A new pick for a picture replaces its earlier one.
  std::erase_if(picks_, [&picture_text](const pairloom::session::ClipPick& pick) {
    return pick.picture == picture_text;
  });
  picks_.push_back({picture_text, sound});
  reselect_picture_ = picture;
  if (!sync_bins()) {
    reselect_picture_.reset();
    update_actions();
    return false;
  }
  return true;
}

bool WindowController::save_picks() {
  if (busy() || picks_.empty()) {
    return false;
  }
  const QString proposed =
      QDir(save_folder()).filePath(QFileInfo(loaded_path_).completeBaseName() + tr(" Picks.txt"));
  const QString path = choose_save_path(proposed, tr("Picks (*.txt);;All files (*)"));
  if (path.isEmpty() || names_the_input(path)) {
    return false;
  }
  return write_text(path, pairloom::session::picks_text(picks_),
                    tr("The picks could not be saved"));
}

bool WindowController::load_picks(const QString& path) {
  if (busy() || !session_) {
    return false;
  }
  auto read = pairloom::session::read_picks_file(QDir::toNativeSeparators(path).toStdString());
  if (const pairloom::Error* error = std::get_if<pairloom::Error>(&read)) {
    alert(tr("The picks could not be loaded"), QString::fromStdString(error->message));
    return false;
  }
  picks_ = std::move(std::get<std::vector<pairloom::session::ClipPick>>(read));
  statusBar()->showMessage(
      tr("Loaded %n pick(s) from \u201c%1\u201d.", nullptr, static_cast<int>(picks_.size()))
          .arg(QFileInfo(path).fileName()));
  update_actions();
  // The results shown are those of a bin sync: they are brought up to date.
  if (result_ && result_->kind == Operation::syncing_bins) {
    sync_bins();
  }
  return true;
}

}  // namespace tandrel::shell
