// vxlive-background: a georeferenced picture (a GeoTIFF orthophoto) as a PNG
// in a projected system, for vxlive's map; the one part of vxlive that
// links GDAL, so that vxlive beside the logger needs none.
//
//   vxlive-background PICTURE EPSG OUT.png
//
// Warps PICTURE into EPSG:EPSG (transparent outside it), at most 4096 pixels
// on a side, writes OUT.png and prints the box it covers on standard output:
// "WEST SOUTH EAST NORTH" in metres. Exit 0 done, 1 failed (the reason on
// standard error), 2 bad usage.
#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <gdalwarper.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cmdline/version.h"

namespace {

constexpr int kLargestSide = 4096;

struct Args {
  std::vector<std::string> items;
  std::vector<char*> pointers() {
    std::vector<char*> p;
    for (std::string& s : items) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
  }
};

int failed(const std::string& what) {
  std::fprintf(stderr, "vxlive-background: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("vxlive-background (fieldlogger) %s\n", cmdline::version);
    return 0;
  }
  if (argc != 4) {
    std::fprintf(stderr, "Usage: vxlive-background PICTURE EPSG OUT.png\n");
    return 2;
  }
  const std::string picture = argv[1], epsg = argv[2], out = argv[3];
  GDALAllRegister();
  CPLSetErrorHandler(CPLQuietErrorHandler);      // its messages are said once, below
  CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");  // no .aux.xml beside the PNG
  GDALDatasetH src = GDALOpen(picture.c_str(), GA_ReadOnly);
  if (!src) return failed(CPLGetLastErrorMsg());
  if (GDALGetRasterCount(src) == 0) return failed(picture + ": no bands");

  // Warped into the map's system, transparent where the picture is not; a
  // picture in that system already is taken as it is.
  OGRSpatialReferenceH target = OSRNewSpatialReference(nullptr);
  const bool known = OSRImportFromEPSG(target, std::atoi(epsg.c_str())) == OGRERR_NONE;
  OGRSpatialReferenceH own = GDALGetSpatialRef(src);
  const bool same = known && own && OSRIsSame(own, target);
  OSRDestroySpatialReference(target);
  if (!known) return failed("EPSG:" + epsg + ": a coordinate system GDAL does not know");
  int bad = 0;
  GDALDatasetH warped = src;
  if (!same) {
    Args warpArgs{{"-of", "VRT", "-t_srs", "EPSG:" + epsg, "-r", "bilinear", "-dstalpha"}};
    auto wp = warpArgs.pointers();
    GDALWarpAppOptions* wo = GDALWarpAppOptionsNew(wp.data(), nullptr);
    warped = GDALWarp("/vsimem/vxlive-warped.vrt", nullptr, 1, &src, wo, &bad);
    GDALWarpAppOptionsFree(wo);
  }
  if (!warped || bad)
    return failed(picture + ": cannot warp it to EPSG:" + epsg + ": " + CPLGetLastErrorMsg());
  double gt[6];
  if (GDALGetGeoTransform(warped, gt) != CE_None)
    return failed(picture + ": it has no place on the earth (no georeferencing)");
  const int w = GDALGetRasterXSize(warped), h = GDALGetRasterYSize(warped);
  const double scale = std::min(1.0, static_cast<double>(kLargestSide) / std::max(w, h));
  const int ow = std::max(1, static_cast<int>(w * scale)),
            oh = std::max(1, static_cast<int>(h * scale));

  // Colour bands as they are (a grey picture keeps its one band), the alpha
  // band last; other than bytes are scaled to bytes.
  const int bands = GDALGetRasterCount(warped);
  Args tr{{"-of", "PNG", "-outsize", std::to_string(ow), std::to_string(oh), "-r", "average"}};
  // The alpha band: the warp's last, or the picture's own fourth or second.
  const bool alpha =
      !same || GDALGetRasterColorInterpretation(GDALGetRasterBand(warped, bands)) == GCI_AlphaBand;
  const int colours = (alpha ? bands - 1 : bands) >= 3 ? 3 : 1;
  for (int b = 1; b <= colours; ++b) tr.items.insert(tr.items.end(), {"-b", std::to_string(b)});
  if (alpha) tr.items.insert(tr.items.end(), {"-b", std::to_string(bands)});
  if (GDALGetRasterDataType(GDALGetRasterBand(warped, 1)) != GDT_Byte)
    tr.items.insert(tr.items.end(), {"-ot", "Byte", "-scale"});
  auto tp = tr.pointers();
  GDALTranslateOptions* to = GDALTranslateOptionsNew(tp.data(), nullptr);
  GDALDatasetH png = GDALTranslate(out.c_str(), warped, to, &bad);
  GDALTranslateOptionsFree(to);
  if (!png || bad) return failed(out + ": cannot write the PNG: " + CPLGetLastErrorMsg());
  GDALClose(png);
  std::printf("%.3f %.3f %.3f %.3f\n", gt[0], gt[3] + gt[5] * h, gt[0] + gt[1] * w, gt[3]);
  if (warped != src) GDALClose(warped);
  GDALClose(src);
  VSIUnlink("/vsimem/vxlive-warped.vrt");
  return std::fflush(stdout) == 0 ? 0 : 1;
}
