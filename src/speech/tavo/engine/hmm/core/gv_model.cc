/*
 * Loads, saves and compares a global-variance model kept as a binary block: a 32-bit dimension D,
 * then D mean doubles, then D variance doubles. The block is read and written as raw memory in
 * host byte order. Load checks D against the bytes left before it sizes the arrays, so an
 * oversized count fails before any allocation.
 */
#include "speech/tavo/engine/hmm/core/gv_model.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/io_section_tags.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace gv {
namespace {

// The reader counts array elements in 16 bits.
constexpr uint32_t kMaxDimension = 65535;

bool ReadDoubles(FileResource* file, std::vector<double>* values) {
  for (double& value : *values) {
    if (file->read(&value, sizeof(double), 1) != 1) return false;
  }
  return true;
}

}  // namespace

bool Model::Load(FileResource* file) {
  uint32_t d = 0;
  // Each dimension takes 16 bytes, one mean double and one variance double; the 64-bit product
  // cannot wrap, so D = 1000 needs 16000 bytes left.
  if (file->read(&d, sizeof(d), 1) != 1 || d > kMaxDimension ||
      static_cast<int64_t>(d) * 16 > BytesLeft(file)) {
    TAVO_ERROR("Failed to load GV model for MCP");
    return false;
  }
  // If a later read fails, the model keeps this new dimension with arrays that were only partly
  // read.
  dimension = d;
  mean.assign(d, 0.0);
  variance.assign(d, 0.0);
  if (!ReadDoubles(file, &mean) || !ReadDoubles(file, &variance)) {
    TAVO_ERROR("Failed to load GV model for MCP");
    return false;
  }
  return true;
}

bool Model::Save(FileResource* file) const {
  if (file->write(&dimension, sizeof(dimension), 1) != 1) {
    TAVO_ERROR("Failed to write dimension");
    return false;
  }
  // Expects both vectors to hold at least dimension elements; their sizes are not checked here.
  if (file->write(mean.data(), sizeof(double), dimension) != dimension) {
    TAVO_ERROR("Failed to write mean");
    return false;
  }
  if (file->write(variance.data(), sizeof(double), dimension) != dimension) {
    TAVO_ERROR("Failed to write variance");
    return false;
  }
  return true;
}

bool Model::CoefficientsMatch(const Model& other, float tolerance) const {
  TAVO_DEBUG("%d dimensions", static_cast<int>(dimension));
  // The coefficient lines go out at information level: the engine drops
  // debug lines, and a tool comparing voices needs to see them.
  bool same = true;
  for (uint32_t i = 0; i < dimension; ++i) {
    // The negated comparison also counts a NaN on either side as a difference.
    if (!(std::fabs(mean[i] - other.mean[i]) <= tolerance)) {
      TAVO_INFO("Mean coeff %d differs, %f vs %f", static_cast<int>(i), mean[i],
                other.mean[i]);
      same = false;
    }
    if (!(std::fabs(variance[i] - other.variance[i]) <= tolerance)) {
      TAVO_INFO("Variance coeff %d differs, %f vs %f", static_cast<int>(i),
                variance[i], other.variance[i]);
      same = false;
    }
  }
  return same;
}

}  // namespace gv
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
