// The page's files, built into the program from tools/vxlive/page/ at build
// time (page_assets.cmake), so that nothing the page uses is fetched from
// anywhere else.
#pragma once
#include <cstddef>

struct PageAsset {
  const unsigned char* data;
  size_t size;
  const char* type;  // its media type (text is UTF-8)
};

extern const PageAsset kPageHtml;    // index.html
extern const PageAsset kPageScript;  // app.js
extern const PageAsset kPageStyle;   // style.css
extern const PageAsset kPageIcon;    // icon.svg
