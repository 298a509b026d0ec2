/*
 * Splits names at the last "/" and the last dot by position alone, returning views into the
 * caller's text except where a new string is built.
 */
#include "engine/bins/file_names.h"

namespace pairloom::bins {
namespace {

std::string_view last_component(std::string_view name) {
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::string_view file_name_extension(std::string_view name) {
  const std::string_view component = last_component(name);
  const auto dot = component.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == component.size())
    return {};
  return component.substr(dot);
}

std::string_view file_name_stem(std::string_view name) {
  const std::string_view component = last_component(name);
  return component.substr(0, component.size() - file_name_extension(component).size());
}

std::string name_without_extension(std::string_view name) {
  // Counts back from the end, so folders stay: "rolls/A001.wav" loses 4 of its 14 characters and
  // gives "rolls/A001".
  return std::string(name.substr(0, name.size() - file_name_extension(name).size()));
}

}  // namespace pairloom::bins
