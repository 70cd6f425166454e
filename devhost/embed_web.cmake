# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Writes OUTPUT, a C++ source that holds every file of FILES as a byte array, for web_assets.h.
set(arrays "")
set(table "")
set(index 0)
foreach(file IN LISTS FILES)
  get_filename_component(name ${file} NAME)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # One line per 16 bytes keeps the generated file readable in a debugger.
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "const unsigned char ASSET_${index}[] = {\n    ${bytes}0x00};\n")
  string(APPEND table "    {\"${name}\", ASSET_${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.new
  "// Generated from devhost/web by embed_web.cmake: do not edit.\n"
  "#include \"devhost/app/web_assets.h\"\n\n"
  "namespace devhost {\nnamespace {\n${arrays}}  // namespace\n\n"
  "const WebAsset WEB_ASSETS[] = {\n${table}    {nullptr, nullptr, 0},\n};\n\n"
  "}  // namespace devhost\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
