# Installs the Debian packages Quorvel needs, when they are missing. Sourced by run.sh and test.sh.
# As root it calls apt-get directly, otherwise through sudo; without either it prints the exact
# command and stops, so nothing half-installed is left behind.

QUORVEL_BUILD_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libjpeg62-turbo-dev libcli11-dev libboost-dev
  fonts-liberation fontconfig
)
QUORVEL_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  appstream desktop-file-utils groff-base
  python3
)

quorvel_missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

quorvel_ensure_packages() {
  local missing
  mapfile -t missing < <(quorvel_missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  local install="apt-get install -y --no-install-recommends ${missing[*]}"
  echo "Quorvel needs these Debian packages: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get update -qq && DEBIAN_FRONTEND=noninteractive $install
  elif command -v sudo >/dev/null 2>&1; then
    sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
      sudo env DEBIAN_FRONTEND=noninteractive $install
  else
    echo "Please install them as root, then run this again:"
    echo "  apt-get update && $install"
    exit 1
  fi
}
