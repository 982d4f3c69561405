#include "display/graph_geometry.h"

#include "core/build.h"

namespace {
constexpr GraphGeometry kAllegro{319, 25, 17, 175, 158, 287, 288, 167, 8, 80, 244};
constexpr GraphGeometry kPro4000{191, 16, 17, 103, 86, 159, 160, 95, 0, 16, 180};
}  // namespace

const GraphGeometry& graphGeometry() {
  return allegro ? kAllegro : kPro4000;
}
