# Shared by run.sh and test.sh: installs the Debian packages the build needs
# (only those missing) and configures build folders.

QC_PACKAGES=(
  cmake ninja-build g++ ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev
  binutils-m68k-linux-gnu binutils-z80
  clang libclang-rt-14-dev
  libsdl2-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
  libfreetype-dev libfontconfig-dev fonts-dejavu-core libstb-dev
  libpng-dev libjpeg62-turbo-dev
  libcurl4-openssl-dev
  glslang-dev libspirv-cross-c-shared-dev
  ffmpeg
)

qc_install_packages() {
  local missing=()
  local package
  for package in "${QC_PACKAGES[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# qc_configure <folder> <cmake arguments...>: configures once, then lets
# ninja re-run cmake when the build files change.
qc_configure() {
  local folder="$1"
  shift
  if [ ! -f "$folder/build.ninja" ]; then
    cmake -S . -B "$folder" -G Ninja "$@"
  fi
}
