// Projected coordinates through PROJ.
#include <proj.h>

#include <cmath>

#include "gis.h"

namespace {

// Owns a PROJ context and, once open() has succeeded, a transform made in it. Copying is barred
// because two owners would destroy the same handles.
class ProjProjection : public Projection {
 public:
  ProjProjection();
  ~ProjProjection() override;
  ProjProjection(const ProjProjection&) = delete;
  ProjProjection& operator=(const ProjProjection&) = delete;
  bool open(int epsg, std::string* error);
  bool forward(double latitude, double longitude, double* easting, double* northing) const override;
  int epsg() const override { return epsg_; }
  const std::string& name() const override { return name_; }

 private:
  void close();
  PJ_CONTEXT* ctx_ = nullptr;
  PJ* pj_ = nullptr;
  int epsg_ = 0;
  std::string name_;
};

// PROJ prints nothing by itself; failures reach the user through the error strings of open().
ProjProjection::ProjProjection() : ctx_(proj_context_create()) {
  proj_log_level(ctx_, PJ_LOG_NONE);
}

// The transform belongs to the context, so it has to go first.
ProjProjection::~ProjProjection() {
  close();
  proj_context_destroy(ctx_);
}

void ProjProjection::close() {
  if (pj_) proj_destroy(pj_);
  pj_ = nullptr;
  epsg_ = 0;
}

// Drops any earlier transform first, so after a failure forward() returns false and epsg() is 0.
bool ProjProjection::open(int epsg, std::string* error) {
  close();
  const std::string code = "EPSG:" + std::to_string(epsg);
  PJ* crs = proj_create(ctx_, code.c_str());
  if (!crs) {
    *error = code + ": a coordinate system PROJ does not know";
    return false;
  }
  const PJ_TYPE type = proj_get_type(crs);
  if (type != PJ_TYPE_PROJECTED_CRS) {
    proj_destroy(crs);
    *error = code + ": not a projected coordinate system (metres east and north)";
    return false;
  }
  // The name lives inside crs, so it is copied before crs is destroyed. The code stands in for a
  // missing name.
  name_ = proj_get_name(crs) ? proj_get_name(crs) : code;
  proj_destroy(crs);
  PJ* t = proj_create_crs_to_crs(ctx_, "EPSG:4326", code.c_str(), nullptr);
  // Longitude before latitude in, easting before northing out, whatever
  // axis order the systems declare.
  PJ* n = t ? proj_normalize_for_visualization(ctx_, t) : nullptr;
  // Normalizing returns a new object, so the first transform is released whether or not that
  // worked.
  if (t) proj_destroy(t);
  if (!n) {
    *error = code + ": PROJ has no transform to it from WGS 84";
    return false;
  }
  pj_ = n;
  epsg_ = epsg;
  return true;
}

// Takes degrees. PROJ marks a point it cannot transform with infinite coordinates; those and
// absurdly large ones return false and leave the outputs untouched.
bool ProjProjection::forward(double lat, double lon, double* e, double* n) const {
  if (!pj_) return false;
  PJ_COORD c = proj_coord(lon, lat, 0, 0);
  c = proj_trans(pj_, PJ_FWD, c);
  if (!std::isfinite(c.xy.x) || !std::isfinite(c.xy.y) || std::fabs(c.xy.x) > 1e12 ||
      std::fabs(c.xy.y) > 1e12) {
    // Clears the error state left on the shared transform, so one bad point does not carry over to
    // the next call.
    proj_errno_reset(pj_);
    return false;
  }
  *e = c.xy.x;
  *n = c.xy.y;
  return true;
}

}  // namespace

bool gisBuilt() {
  return true;
}

std::unique_ptr<Projection> openProjection(int epsg, std::string* error) {
  auto p = std::make_unique<ProjProjection>();
  if (!p->open(epsg, error)) return nullptr;
  return p;
}
