#include "shell/host_layer.h"

#include <QSettings>

#include "shell/window_controller.h"

namespace tandrel::shell {

HostLayer::HostLayer(const QStringList& arguments)
    : window_(std::make_unique<WindowController>(std::make_unique<QSettings>())) {
  window_->resize(window_->sizeHint().expandedTo(QSize(960, 640)));
  window_->show();
  // A file that cannot be opened gets the alert File > Open gives.
  if (!arguments.isEmpty()) {
    window_->open_file(arguments.front());
  }
}

HostLayer::~HostLayer() = default;

}  // namespace tandrel::shell
