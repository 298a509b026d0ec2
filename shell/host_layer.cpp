#include "shell/host_layer.h"

#include <QScreen>
#include <QSettings>
#include <QtGlobal>

#include "shell/trace_log.h"
#include "shell/window_controller.h"

namespace tandrel::shell {

HostLayer::HostLayer(const QStringList& arguments)
    : window_(std::make_unique<WindowController>(std::make_unique<QSettings>())) {
  // The environment's trace file, for a developer, in place of the one the
  // window's preference names.
  if (const QString traced = trace_file_from_environment(); !traced.isEmpty()) {
    if (!install_trace_log(traced)) {
      qWarning("tandrel-app: the trace file named by %s cannot be opened", trace_file_variable);
    }
  }
  // Room for the settings beside a table of clips, within the screen.
  QSize size = window_->sizeHint().expandedTo(QSize(1240, 780));
  if (const QScreen* screen = window_->screen()) {
    size = size.boundedTo(screen->availableGeometry().size());
  }
  window_->resize(size);
  window_->show();
  // A file that cannot be opened gets the alert File > Open gives.
  if (!arguments.isEmpty()) {
    window_->open_file(arguments.front());
  }
}

HostLayer::~HostLayer() = default;

}  // namespace tandrel::shell
