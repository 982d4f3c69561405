# Writes OUT, a C++ file holding the page's files as byte arrays (see
# page_assets.h): cmake -DPAGE=<folder> -DOUT=<file> -P page_assets.cmake
set(assets "index.html:kPageHtml:text/html"
  "app.js:kPageScript:text/javascript"
  "style.css:kPageStyle:text/css"
  "icon.svg:kPageIcon:image/svg+xml")
set(text "// Made at build time from tools/vxlive/page/ by page_assets.cmake.\n#include \"page_assets.h\"\n\nnamespace {\n")
set(tail "}  // namespace\n\n")
foreach(a ${assets})
  string(REPLACE ":" ";" fields "${a}")
  list(GET fields 0 file)
  list(GET fields 1 name)
  list(GET fields 2 type)
  file(READ ${PAGE}/${file} hex HEX)
  string(LENGTH "${hex}" n)
  math(EXPR size "${n} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND text "const unsigned char ${name}Bytes[] = {\n${bytes}0};\n")
  string(APPEND tail "const PageAsset ${name} = {${name}Bytes, ${size}, \"${type}\"};\n")
endforeach()
file(WRITE ${OUT}.new "${text}${tail}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
