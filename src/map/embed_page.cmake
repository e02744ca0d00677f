# Writes OUTPUT, a C++ file holding each of FILES (paths under BASE) as
# bytes, so that the program carries its page without looking for it.
set(body "#include \"map/page_assets.h\"\n\nnamespace gpscard {\nnamespace {\n")
set(table "")
set(index 0)
foreach(name IN LISTS FILES)
  file(READ "${BASE}/${name}" hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR bytes "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," hex "${hex}")
  string(APPEND body "const char kAsset${index}[] = {${hex}};\n")
  string(APPEND table "        {\"${name}\", QByteArray::fromRawData(kAsset${index}, ${bytes})},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "}  // namespace\n\nconst std::vector<PageAsset>& PageAssets() {\n"
  "    static const std::vector<PageAsset> assets{\n${table}    };\n    return assets;\n}\n\n"
  "}  // namespace gpscard\n")
file(WRITE "${OUTPUT}.new" "${body}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
