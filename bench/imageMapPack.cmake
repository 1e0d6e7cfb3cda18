# The image-map page packer beside stb_rect_pack (Debian's libstb-dev); built
# only when the header is found (optimised builds). Run build/image_map_pack_bench.
find_path(STB_RECT_PACK_DIR stb_rect_pack.h PATH_SUFFIXES stb)
if(STB_RECT_PACK_DIR AND NOT CORVEX_SANITIZE)
  add_executable(image_map_pack_bench ${CMAKE_SOURCE_DIR}/bench/imageMapPackBench.cpp)
  target_include_directories(image_map_pack_bench PRIVATE ${STB_RECT_PACK_DIR})
  target_link_libraries(image_map_pack_bench PRIVATE engine)
endif()
