#include "core/state/model_globals.h"

namespace norvi {

ModelGlobals g_model;

}  // namespace norvi
