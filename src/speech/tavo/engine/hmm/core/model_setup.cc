// The state operations, once per pool container.
#include "speech/tavo/engine/hmm/core/model-inl.h"

namespace speech {
namespace tavo {
namespace hmm {

// Explicit instantiations of the four templated state operations for one pool container, so their
// bodies from model-inl.h are compiled here once and other files need only model.h.
#define TAVO_INSTANTIATE_MODEL_SETUP(Pools)                                   \
  template bool MultiSpaceModel::SetupDuration<Pools>(                        \
      const SynthParams*, const Pools&, unsigned int, const TreeMap*, float&, \
      bool);                                                                  \
  template bool MultiSpaceModel::SetupF0<Pools>(                              \
      const SynthParams*, const Pools&, unsigned int, unsigned int);          \
  template bool MultiSpaceModel::SetupMCP<Pools>(                             \
      const SynthParams*, const Pools&, unsigned int, unsigned int);          \
  template bool MultiSpaceModel::SetupME<Pools>(                              \
      const SynthParams*, const Pools&, unsigned int, unsigned int);

// One line per container the models are built from; a container without a line here has no
// definitions to link against.
TAVO_INSTANTIATE_MODEL_SETUP(StandardPdfPools)
TAVO_INSTANTIATE_MODEL_SETUP(LosslessPdfPools)
TAVO_INSTANTIATE_MODEL_SETUP(QuantizedPdfPools<uint8_t>)
TAVO_INSTANTIATE_MODEL_SETUP(QuantizedPdfPools<uint16_t>)

#undef TAVO_INSTANTIATE_MODEL_SETUP

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
