#pragma once
// Owners of FFTW's aligned buffers and plans, and the transform sizes FFTW
// is quick at. Internal to the sync-by-sound layer. Plans are made with
// FFTW_ESTIMATE, which costs no measuring time and touches no wisdom file.

#include <fftw3.h>

#include <complex>
#include <cstddef>
#include <memory>
#include <span>

namespace pairloom::soundsync {

struct FftwFreer {
  void operator()(void* buffer) const { fftwf_free(buffer); }
};
struct PlanDestroyer {
  void operator()(fftwf_plan plan) const { fftwf_destroy_plan(plan); }
};

using PlanHandle = std::unique_ptr<std::remove_pointer_t<fftwf_plan>, PlanDestroyer>;

// A real signal and its half spectrum, with the two plans between them.
class RealSpectrum {
 public:
  explicit RealSpectrum(std::size_t size);

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] std::size_t bins() const { return size_ / 2 + 1; }
  [[nodiscard]] std::span<float> signal() { return {signal_.get(), size_}; }
  [[nodiscard]] std::span<std::complex<float>> spectrum() {
    return {reinterpret_cast<std::complex<float>*>(spectrum_.get()), bins()};
  }
  // signal() to spectrum(), and back (unnormalised: the inverse of a forward
  // transform is the signal times size()).
  void forward() { fftwf_execute(forward_.get()); }
  void inverse() { fftwf_execute(inverse_.get()); }

 private:
  std::size_t size_;
  std::unique_ptr<float, FftwFreer> signal_;
  std::unique_ptr<fftwf_complex, FftwFreer> spectrum_;
  PlanHandle forward_;
  PlanHandle inverse_;
};

// The smallest size of at least `minimum` whose only prime factors are 2, 3
// and 5.
[[nodiscard]] std::size_t fast_transform_size(std::size_t minimum);

}  // namespace pairloom::soundsync
