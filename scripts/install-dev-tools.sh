#!/usr/bin/env bash
# Installs the tools that only developers need: clang for the libFuzzer targets
# in fuzz/ (-DSCRIVET_BUILD_FUZZERS=ON), the programs that make the committed
# fixtures (tests/fixtures/make-fixtures.sh), and the programs the Word import
# benchmark and the Word writer's optional checks compare against.
set -euo pipefail

packages=(
  clang libclang-rt-14-dev
  libreoffice-writer-nogui pandoc docx2txt python3-docx
  qpdf img2pdf texlive-latex-base-doc texinfo texlive-base texlive-plain-generic
)

if [ "$(id -u)" -ne 0 ]; then
  echo "Run as root, or install these with apt-get: ${packages[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${packages[@]}"
