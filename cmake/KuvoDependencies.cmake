# Third-party libraries, all from Debian packages (scripts/install-deps.sh).

set(CMAKE_AUTOMOC OFF)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Svg)
find_package(PkgConfig REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(Threads REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
# The PostgreSQL client library; Kuvo::libpq is the name to link.
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
add_library(Kuvo::libpq ALIAS PkgConfig::LIBPQ)

find_library(GETTEXTPO_LIBRARY NAMES gettextpo REQUIRED)
find_path(GETTEXTPO_INCLUDE_DIR NAMES gettext-po.h REQUIRED)
add_library(Kuvo::gettextpo UNKNOWN IMPORTED)
set_target_properties(Kuvo::gettextpo PROPERTIES
  IMPORTED_LOCATION "${GETTEXTPO_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${GETTEXTPO_INCLUDE_DIR}")

find_library(ZINT_LIBRARY NAMES zint REQUIRED)
find_path(ZINT_INCLUDE_DIR NAMES zint.h REQUIRED)
add_library(Kuvo::zint UNKNOWN IMPORTED)
set_target_properties(Kuvo::zint PROPERTIES
  IMPORTED_LOCATION "${ZINT_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${ZINT_INCLUDE_DIR}")

if(KUVO_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KUVO_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
