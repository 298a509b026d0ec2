#pragma once
// How the window names files: by their name alone in its texts, by the
// system's encoding when the engine opens them.

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QString>
#include <string>

namespace tandrel::shell {

inline QString xml_filter() {
  return QObject::tr("Final Cut Pro XML (*.xml *.fcpxml *.xmeml);;All files (*)");
}

inline QString file_name_of(const QString& path) {
  return QFileInfo(path).fileName();
}

inline std::string native_path(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

}  // namespace tandrel::shell
