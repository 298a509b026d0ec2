#pragma once
// The host layer: what the launcher starts before the event loop runs. It
// holds the window controller, which owns the engine.

#include <QStringList>
#include <memory>

namespace tandrel::shell {

class WindowController;

class HostLayer {
 public:
  // Makes and shows the main window; opens the first of `arguments` (the
  // command line without the program) when it names a file.
  explicit HostLayer(const QStringList& arguments);
  ~HostLayer();
  HostLayer(const HostLayer&) = delete;
  HostLayer& operator=(const HostLayer&) = delete;

  [[nodiscard]] WindowController& window() const { return *window_; }

 private:
  std::unique_ptr<WindowController> window_;
};

}  // namespace tandrel::shell
