/*
 * Sets up the buffers and plans of a real transform and finds lengths that are quick to transform.
 * The plans are bound to the two buffers at construction, so data must pass through those. If a
 * buffer or plan cannot be made, the constructor throws and the members already built free what
 * they hold.
 */
#include "engine/soundsync/fftw_buffers.h"

#include <new>

namespace pairloom::soundsync {

RealSpectrum::RealSpectrum(std::size_t size)
    : size_(size),
      signal_(static_cast<float*>(fftwf_malloc(sizeof(float) * size))),
      spectrum_(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * (size / 2 + 1)))) {
  if (!signal_ || !spectrum_) {
    throw std::bad_alloc();
  }
  const int n = static_cast<int>(size);
  forward_.reset(fftwf_plan_dft_r2c_1d(n, signal_.get(), spectrum_.get(), FFTW_ESTIMATE));
  inverse_.reset(fftwf_plan_dft_c2r_1d(n, spectrum_.get(), signal_.get(), FFTW_ESTIMATE));
  if (!forward_ || !inverse_) {
    throw std::bad_alloc();
  }
}

std::size_t fast_transform_size(std::size_t minimum) {
  std::size_t best = 1;
  while (best < minimum) {
    best *= 2;
  }
  // Starts from the next power of two and tries products of fives and threes, doubled up to the
  // minimum: for 11 the start is 16, and 3 * 2 * 2 = 12 wins.
  for (std::size_t fives = 1; fives <= best; fives *= 5) {
    for (std::size_t threes = fives; threes <= best; threes *= 3) {
      std::size_t size = threes;
      while (size < minimum) {
        size *= 2;
      }
      if (size < best) {
        best = size;
      }
    }
  }
  return best;
}

}  // namespace pairloom::soundsync
