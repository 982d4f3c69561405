// Compares the first band of two grids node by node: the largest difference
// where both have a value, the nodes that differ by more than 1e-4, and the
// nodes where only one has a value. Passes when no node differs, or no more
// than a share of them (SHARE, a fraction of the nodes with a value).
//
//   grid_compare A.tif B.tif [SHARE]
#include <gdal_priv.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: grid_compare A.tif B.tif [SHARE]\n");
    return 2;
  }
  const double share = argc == 4 ? std::atof(argv[3]) : 0.0;
  GDALAllRegister();
  GDALDataset* a = static_cast<GDALDataset*>(GDALOpen(argv[1], GA_ReadOnly));
  GDALDataset* b = static_cast<GDALDataset*>(GDALOpen(argv[2], GA_ReadOnly));
  if (!a || !b) return 1;
  const int nx = a->GetRasterXSize(), ny = a->GetRasterYSize();
  if (nx != b->GetRasterXSize() || ny != b->GetRasterYSize()) {
    std::printf("sizes differ: %dx%d and %dx%d\n", nx, ny, b->GetRasterXSize(),
                b->GetRasterYSize());
    return 1;
  }
  double ta[6], tb[6];
  a->GetGeoTransform(ta);
  b->GetGeoTransform(tb);
  for (int i = 0; i < 6; ++i)
    if (std::fabs(ta[i] - tb[i]) > 1e-6) {
      std::printf("geotransforms differ at %d: %.9f and %.9f\n", i, ta[i], tb[i]);
      return 1;
    }
  std::vector<float> ra(nx), rb(nx);
  double worst = 0;
  long both = 0, onlyOne = 0, differ = 0;
  for (int y = 0; y < ny; ++y) {
    if (a->GetRasterBand(1)->RasterIO(GF_Read, 0, y, nx, 1, ra.data(), nx, 1, GDT_Float32, 0, 0) !=
            CE_None ||
        b->GetRasterBand(1)->RasterIO(GF_Read, 0, y, nx, 1, rb.data(), nx, 1, GDT_Float32, 0, 0) !=
            CE_None)
      return 1;
    for (int x = 0; x < nx; ++x) {
      const bool ha = !std::isnan(ra[x]), hb = !std::isnan(rb[x]);
      if (ha && hb) {
        ++both;
        const double d = std::fabs(ra[x] - rb[x]);
        worst = std::max(worst, d);
        differ += d > 1e-4;
      } else if (ha != hb) {
        ++onlyOne;
      }
    }
  }
  std::printf(
      "%d x %d nodes, %ld with values in both, %ld in one only, %ld (%.4f%%) differ by more than "
      "1e-4, largest difference %.3g\n",
      nx, ny, both, onlyOne, differ, both ? 100.0 * differ / both : 0.0, worst);
  GDALClose(a);
  GDALClose(b);
  return onlyOne + differ <= share * static_cast<double>(both) ? 0 : 1;
}
