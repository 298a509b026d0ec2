#include "engine/timecode/timecode.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/timecode/frame_arithmetic.h"
#include "engine/trace/trace.h"

namespace pairloom::timecode {
namespace {

// Rates of the drop-frame count, all derived from the rounded timebase R.
struct DropFrameConstants {
  std::int64_t dropped;      // D: labels dropped at the start of a dropping minute
  std::int64_t ten_minutes;  // F10: frames in ten minutes
  std::int64_t one_minute;   // F1: frames in a dropping minute
  std::int64_t full_minute;  // R x 60: frames in a minute that drops nothing
  std::int64_t hour;         // 6 x F10
};

DropFrameConstants drop_frame_constants(std::int64_t rate) {
  const std::int64_t dropped = rate / 15;
  const std::int64_t ten_minutes = rate * 600 - 9 * dropped;
  return {dropped, ten_minutes, rate * 60 - dropped, rate * 60, 6 * ten_minutes};
}

const char* format_text(DisplayFormat format) {
  switch (format) {
    case DisplayFormat::drop_frame:
      return "DF";
    case DisplayFormat::non_drop_frame:
      return "NDF";
    case DisplayFormat::unrecognised:
      break;
  }
  return "(unrecognised)";
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The leading integer of a field: white space skipped, decimal digits up to the
// first other character, 0 when there are none. None when it exceeds 64 bits.
std::optional<std::int64_t> leading_integer(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && is_space(field[i])) {
    ++i;
  }
  std::optional<std::int64_t> value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9' && value; ++i) {
    value = checked_mul(*value, 10);
    if (value) {
      value = checked_add(*value, field[i] - '0');
    }
  }
  return value;
}

// a + b x c, or none when it does not fit.
std::optional<std::int64_t> add_product(std::int64_t a, std::int64_t b, std::int64_t c) {
  const std::optional<std::int64_t> product = checked_mul(b, c);
  return product ? checked_add(a, *product) : std::nullopt;
}

// The four fields of a timecode, in order hours, minutes, seconds, frames.
struct Fields {
  std::uint64_t hours;
  std::uint64_t minutes;
  std::uint64_t seconds;
  std::uint64_t frames;
};

Fields split_frames(std::uint64_t n, std::int64_t rate, DisplayFormat format) {
  const auto r = static_cast<std::uint64_t>(rate);
  if (format == DisplayFormat::drop_frame) {
    const DropFrameConstants dfc = drop_frame_constants(rate);
    const auto hour = static_cast<std::uint64_t>(dfc.hour);
    const auto ten = static_cast<std::uint64_t>(dfc.ten_minutes);
    const auto full = static_cast<std::uint64_t>(dfc.full_minute);
    const auto one = static_cast<std::uint64_t>(dfc.one_minute);
    const std::uint64_t h = n / hour;
    const std::uint64_t r1 = n % hour;
    const std::uint64_t t = r1 / ten;
    const std::uint64_t r2 = r1 % ten;
    std::uint64_t m = 0;
    std::uint64_t k = r2;
    if (r2 >= full) {
      // Labels 0 to D - 1 do not exist in the minutes after the first.
      m = 1 + (r2 - full) / one;
      k = static_cast<std::uint64_t>(dfc.dropped) + (r2 - full) % one;
    }
    return {h, 10 * t + m, k / r, k % r};
  }
  const std::uint64_t h = n / (r * 3600);
  const std::uint64_t r1 = n % (r * 3600);
  const std::uint64_t t = r1 / (r * 600);
  const std::uint64_t r2 = r1 % (r * 600);
  const std::uint64_t m = r2 / (r * 60);
  const std::uint64_t r3 = r2 % (r * 60);
  return {h, 10 * t + m, r3 / r, r3 % r};
}

void append_field(std::string& out, std::uint64_t value) {
  if (value < 10) {
    out += '0';
  }
  out += std::to_string(value);
}

std::string join_fields(const Fields& fields, DisplayFormat format) {
  std::string out;
  out.reserve(12);
  append_field(out, fields.hours);
  out += ':';
  append_field(out, fields.minutes);
  out += ':';
  append_field(out, fields.seconds);
  out += format == DisplayFormat::non_drop_frame ? ':' : ';';
  append_field(out, fields.frames);
  return out;
}

// Magnitude of a count as an unsigned number, safe for the most negative count.
std::uint64_t magnitude(std::int64_t frames) {
  const auto bits = static_cast<std::uint64_t>(frames);
  return frames < 0 ? ~bits + 1 : bits;
}

}  // namespace

DisplayFormat display_format_from_text(std::string_view text) {
  if (text == "DF") {
    return DisplayFormat::drop_frame;
  }
  if (text == "NDF") {
    return DisplayFormat::non_drop_frame;
  }
  return DisplayFormat::unrecognised;
}

std::optional<std::int64_t> rounded_timebase(double timebase) {
  // Compared before rounding so that huge or non-finite values never reach
  // the integer conversion.
  if (!std::isfinite(timebase) || timebase < 0.5 ||
      timebase >= static_cast<double>(max_timebase) + 0.5) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(std::llround(timebase));
}

namespace {

// The first four fields of a timecode text and how many fields there are in
// all (counted up to 5). Every separator counts as ":". `work` is the text
// with one space appended, so the last field is never empty and there are no
// empty fields at the end to drop; the fields point into it.
struct TextFields {
  std::array<std::string_view, 4> fields{};
  std::size_t count = 0;
};
TextFields split_fields(std::string_view work) {
  TextFields split;
  std::size_t start = 0;
  while (split.count < 5) {
    const std::size_t end = work.find_first_of(":;.", start);
    if (split.count < 4) {
      split.fields[split.count] =
          work.substr(start, end == std::string_view::npos ? end : end - start);
    }
    ++split.count;
    if (end == std::string_view::npos) {
      break;
    }
    start = end + 1;
  }
  return split;
}

// The four values of a timecode, in order hours, minutes, seconds, frames.
struct TimecodeValues {
  std::int64_t hours = 0;
  std::int64_t minutes = 0;
  std::int64_t seconds = 0;
  std::int64_t frames = 0;
};

// The values read from the fields, first to last, and how many there are.
struct FieldValues {
  std::array<std::int64_t, 4> values{};
  std::size_t count = 0;
};

// The values of two fields: the first is a run of two-digit groups (1234:10
// is 12, 34, 10), the last field read when the groups leave room for it.
// None when a field is too large to count.
std::optional<FieldValues> read_digit_groups(const TextFields& split) {
  FieldValues read;
  const std::optional<std::int64_t> run = leading_integer(split.fields[0]);
  if (!run) {
    return std::nullopt;
  }
  std::string digits = std::to_string(*run);
  if (digits.size() % 2 != 0) {
    digits.insert(digits.begin(), '0');
  }
  for (std::size_t i = 0; i < digits.size() && read.count < 4; i += 2) {
    read.values[read.count++] = (digits[i] - '0') * 10 + (digits[i + 1] - '0');
  }
  if (read.count < 4) {
    const std::optional<std::int64_t> last = leading_integer(split.fields[1]);
    if (!last) {
      return std::nullopt;
    }
    read.values[read.count++] = *last;
  }
  return read;
}

// The leading integers of the first four fields. None when a field is too
// large to count.
std::optional<FieldValues> read_fields(const TextFields& split) {
  FieldValues read;
  read.count = split.count < 4 ? split.count : 4;
  for (std::size_t i = 0; i < read.count; ++i) {
    const std::optional<std::int64_t> value = leading_integer(split.fields[i]);
    if (!value) {
      return std::nullopt;
    }
    read.values[i] = *value;
  }
  return read;
}

// The values of the fields, the last one the frames and the ones before it
// the larger units in turn; missing units are 0. None when a field is too
// large to count.
std::optional<TimecodeValues> read_values(const TextFields& split) {
  const std::optional<FieldValues> read =
      split.count == 2 ? read_digit_groups(split) : read_fields(split);
  if (!read) {
    return std::nullopt;
  }
  const std::array<std::int64_t, 4>& values = read->values;
  const std::size_t count = read->count;
  return TimecodeValues{count == 4 ? values[0] : 0, count >= 3 ? values[count - 3] : 0,
                        values[count - 2], values[count - 1]};
}

// Every label counted at `rate`; none when the count does not fit.
std::optional<std::int64_t> count_labels(const TimecodeValues& values, std::int64_t rate) {
  std::optional<std::int64_t> count = add_product(values.frames, values.seconds, rate);
  if (count) {
    count = add_product(*count, values.minutes, 60 * rate);
  }
  if (count) {
    count = add_product(*count, values.hours, 3600 * rate);
  }
  return count;
}

// The labels drop-frame skips before the timecode: T ten-minute blocks drop
// 9 x D labels each, the units minutes D each. None when it does not fit.
std::optional<std::int64_t> dropped_labels(const TimecodeValues& values, std::int64_t rate) {
  const std::int64_t dropped = drop_frame_constants(rate).dropped;
  const std::optional<std::int64_t> blocks = add_product(values.minutes / 10, values.hours, 6);
  if (!blocks) {
    return std::nullopt;
  }
  return add_product((values.minutes % 10) * dropped, *blocks, 9 * dropped);
}

// The rate a text is counted at, and the trace of what it counts; none when
// the text is not timecode or the timebase cannot count frames.
std::optional<std::int64_t> counting_rate(std::string_view text, double timebase,
                                          DisplayFormat format, bool tracing) {
  if (text.find_first_of(":;.") == std::string_view::npos) {
    if (tracing) {
      trace::line("the string " + std::string(text) + " is not timecode");
    }
    return std::nullopt;
  }
  const std::optional<std::int64_t> rate = rounded_timebase(timebase);
  if (!rate) {
    if (tracing) {
      trace::line("the timebase " + std::to_string(timebase) + " of " + std::string(text) +
                  " cannot count frames");
    }
    return std::nullopt;
  }
  if (tracing) {
    trace::line("timecode string " + std::string(text) + " at timebase " + std::to_string(*rate) +
                ", format " + format_text(format));
  }
  return rate;
}

}  // namespace

std::optional<std::int64_t> to_frames(std::string_view text, double timebase,
                                      DisplayFormat format) {
  const bool tracing = trace::enabled();
  const std::optional<std::int64_t> rate = counting_rate(text, timebase, format, tracing);
  if (!rate) {
    return std::nullopt;
  }
  const auto not_countable = [&]() -> std::optional<std::int64_t> {
    if (tracing) {
      trace::line("the string " + std::string(text) + " has a field too large to count");
    }
    return std::nullopt;
  };
  std::string work(text);
  work += ' ';
  const std::optional<TimecodeValues> values = read_values(split_fields(work));
  if (!values) {
    return not_countable();
  }
  std::optional<std::int64_t> count = count_labels(*values, *rate);
  if (!count) {
    return not_countable();
  }
  if (format == DisplayFormat::drop_frame) {
    if (tracing) {
      trace::line("frames before drop-frame correction: " + std::to_string(*count));
    }
    const std::optional<std::int64_t> drop = dropped_labels(*values, *rate);
    if (!drop) {
      return not_countable();
    }
    *count -= *drop;  // both are non-negative, so this cannot overflow
    if (tracing) {
      trace::line("frames after drop-frame correction: " + std::to_string(*count));
    }
  }
  if (tracing) {
    trace::line("frames: " + std::to_string(*count));
  }
  return count;
}

std::string to_timecode(std::int64_t frames, double timebase, DisplayFormat format) {
  const std::optional<std::int64_t> rate = rounded_timebase(timebase);
  if (!rate) {
    return {};
  }
  std::string text = join_fields(split_frames(magnitude(frames), *rate, format), format);
  if (frames < 0) {
    text.insert(text.begin(), '-');
  }
  return text;
}

std::string to_timecode(double frames, double timebase, DisplayFormat format) {
  const std::optional<std::int64_t> rate = rounded_timebase(timebase);
  // 2^63: beyond it the whole part no longer fits a frame count.
  constexpr double limit = 9223372036854775808.0;
  if (!rate || !std::isfinite(frames) || std::fabs(frames) >= limit) {
    return {};
  }
  const double absolute = std::fabs(frames);
  const double whole = std::floor(absolute);
  // Every divisor is a whole number, so the fraction stays with the last
  // remainder: it only moves the frames field, which is then rounded.
  Fields fields = split_frames(static_cast<std::uint64_t>(whole), *rate, format);
  if (absolute - whole >= 0.5) {
    ++fields.frames;
  }
  std::string text = join_fields(fields, format);
  if (frames < 0) {
    text.insert(text.begin(), '-');
  }
  return text;
}

}  // namespace pairloom::timecode
