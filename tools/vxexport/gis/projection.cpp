// Projected coordinates through PROJ.
#include <proj.h>

#include <cmath>
#include <memory>
#include <vector>

#include "gis.h"

namespace {

// PROJ's context, and with it the connection to its database, opened once
// for the thread and kept by every transform made in it: opening them costs
// milliseconds, more than a run over a small file. A context serves one
// thread.
std::shared_ptr<PJ_CONTEXT> threadContext() {
  thread_local const std::shared_ptr<PJ_CONTEXT> context = [] {
    PJ_CONTEXT* c = proj_context_create();
    proj_log_level(c, PJ_LOG_NONE);
    return std::shared_ptr<PJ_CONTEXT>(c, proj_context_destroy);
  }();
  return context;
}

// The transform from WGS 84 to one system, shared by the projections to it
// made in one thread.
struct Transform {
  std::shared_ptr<PJ_CONTEXT> context;
  PJ* pj = nullptr;
  int epsg = 0;
  std::string name;
  std::string unit = "m";
  Transform() = default;
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;
  ~Transform() {
    if (pj) proj_destroy(pj);
  }
};

// The unit of a projected system's easting, as a map labels its axes and
// scale bar: "m", "ft" (the international foot), "US ft" (the US survey
// foot), else PROJ's name of it.
std::string lengthUnit(PJ_CONTEXT* ctx, PJ* crs) {
  std::string unit = "m";
  PJ* cs = proj_crs_get_coordinate_system(ctx, crs);
  const char* name = nullptr;
  const char* code = nullptr;
  if (cs &&
      proj_cs_get_axis_info(ctx, cs, 0, nullptr, nullptr, nullptr, nullptr, &name, nullptr,
                            &code) &&
      name) {
    const std::string c = code ? code : "";
    unit = c == "9001" ? "m" : c == "9002" ? "ft" : c == "9003" ? "US ft" : name;
  }
  if (cs) proj_destroy(cs);
  return unit;
}

std::shared_ptr<Transform> makeTransform(int epsg, std::string* error) {
  auto t = std::make_shared<Transform>();
  t->context = threadContext();
  PJ_CONTEXT* ctx = t->context.get();
  const std::string code = "EPSG:" + std::to_string(epsg);
  PJ* crs = proj_create(ctx, code.c_str());
  if (!crs) {
    *error = code + ": a coordinate system PROJ does not know";
    return nullptr;
  }
  const PJ_TYPE type = proj_get_type(crs);
  if (type != PJ_TYPE_PROJECTED_CRS) {
    proj_destroy(crs);
    *error = code + ": not a projected coordinate system (metres east and north)";
    return nullptr;
  }
  t->name = proj_get_name(crs) ? proj_get_name(crs) : code;
  t->unit = lengthUnit(ctx, crs);
  proj_destroy(crs);
  PJ* op = proj_create_crs_to_crs(ctx, "EPSG:4326", code.c_str(), nullptr);
  // Longitude before latitude in, easting before northing out, whatever
  // axis order the systems declare.
  t->pj = op ? proj_normalize_for_visualization(ctx, op) : nullptr;
  if (op) proj_destroy(op);
  if (!t->pj) {
    *error = code + ": PROJ has no transform to it from WGS 84";
    return nullptr;
  }
  t->epsg = epsg;
  return t;
}

// The last few transforms made in the thread: a program that exports file
// after file (or follows a growing one) asks for the same system each time,
// and making the transform costs more than projecting a survey.
constexpr size_t kTransformsKept = 8;

std::shared_ptr<Transform> keptTransform(int epsg, std::string* error) {
  thread_local std::vector<std::shared_ptr<Transform>> kept;
  for (const auto& t : kept)
    if (t->epsg == epsg) return t;
  std::shared_ptr<Transform> t = makeTransform(epsg, error);
  if (!t) return nullptr;
  if (kept.size() == kTransformsKept) kept.erase(kept.begin());
  kept.push_back(t);
  return t;
}

class ProjProjection : public Projection {
 public:
  explicit ProjProjection(std::shared_ptr<Transform> t) : t_(std::move(t)) {}
  bool forward(double latitude, double longitude, double* easting, double* northing) const override;
  int epsg() const override { return t_->epsg; }
  const std::string& name() const override { return t_->name; }
  const std::string& unit() const override { return t_->unit; }

 private:
  std::shared_ptr<Transform> t_;
};

bool ProjProjection::forward(double lat, double lon, double* e, double* n) const {
  PJ_COORD c = proj_coord(lon, lat, 0, 0);
  c = proj_trans(t_->pj, PJ_FWD, c);
  if (!std::isfinite(c.xy.x) || !std::isfinite(c.xy.y) || std::fabs(c.xy.x) > 1e12 ||
      std::fabs(c.xy.y) > 1e12) {
    proj_errno_reset(t_->pj);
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
  std::shared_ptr<Transform> t = keptTransform(epsg, error);
  if (!t) return nullptr;
  return std::make_unique<ProjProjection>(std::move(t));
}
