#!/usr/bin/env bash
# The photograph set the shader encoder is judged on, and bc4-quality run over it: one command
#   demo/bc4/tool/photographs.sh [BUILD_DIR]        (default: ./build)
# The set is the demo's own picture and 30 photographs from three Debian 12 packages: 16 from the
# wallpaper packages, 14 scientific test images. Each original is checked by its SHA-256, so a
# run measures the same pictures everywhere. Pictures larger than 1024 on both sides are cut to
# their centre square and scaled to 1024 x 1024, as the demo's picture was made; smaller ones are
# used whole. Prepared pictures are kept as lossless PPM files, so no second JPEG loss is added.
# Needs apt-get (only to download the three packages, never to install them), dpkg-deb,
# sha256sum and ImageMagick's convert (in packages.txt).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
store=${ZANDORIA_PHOTOGRAPHS_DIR:-$build/bc4-photographs}

packages=(
  lomiri-wallpapers-16.04=20.04.0-2
  lomiri-wallpapers-20.04=20.04.0-2
  python3-skimage=0.19.3-8
)

# sha256  path inside the package
pictures="
bd86b081f9975e2b83527f71e49b9271a8ab40885428395969d9f7d834d7f050 usr/share/backgrounds/Bridge_by_Sander_Klootwijk.jpg
af5af17841009732def24b09bb1e669a1b09d2b4bdeee7812c371101c30d2bb3 usr/share/backgrounds/Dragonfly_by_Bolly.jpg
c8c0ab18e48d9e0419fe42881112137f3afafc27dfddc29ec3a6d54c56d225ad usr/share/backgrounds/Picture_0B_by_freespace.jpg
89e86af38d04daaef975665dc2127e9fa76f0fd68f4eea105a2d0ae3390b010b usr/share/backgrounds/Picture_1A_by_freespace.jpg
d2e96e6d4da40dd804b3d0ce295e94de04a2d7d9b6785d42cd9d92ba58bced74 usr/share/backgrounds/Wine_by_Jakkub_Mede.jpg
66268e7b48f8854d36a28765fac6e23ec1aee251daa6da1f64715f201020ad36 usr/share/backgrounds/aitzgorri_by_Aitzol_Berasategi.jpg
15372488a192b2be2eafc67bd3ed31cbfca19abe3929e925607fcbc9cb4d4202 usr/share/backgrounds/analogpattern_by_Peter_Nerlich.jpg
85a5453c2fed514c75973016f3d862aca62eb7ca087618822469274ac1092373 usr/share/backgrounds/free_by_Peter_Nerlich.jpg
cc40e313c74e421edffe3403def413c16878ce14661cce7ec5915baeab35538d usr/share/backgrounds/friends_by_Aitzol_Berasategi.jpg
e7b20e2db9dcd6e2b278ca55873c2110b35d89cd38b04d0b18728726888e6889 usr/share/backgrounds/greentock_by_Peter_Nerlich.jpg
4c119350ead80201fe256850c3d316309ddfb4bdf10b235ce982dcde0c667c05 usr/share/backgrounds/life_by_Aitzol_Berasategi.jpg
414d0072b2f6f2c555deafeaef6e45c4fed6fa9ad26eba6560ca8803959cf97a usr/share/backgrounds/picosdeeuropa_by_Aitzol_Berasategi.jpg
a5634d1ab5e41a3568e92d4a894a500c92b891f9ff734e50bd224d6e185a605f usr/share/backgrounds/seeding_by_Clements_Engelhardt.jpg
474dab6a4b9f94dc76c29dfe30e9f5db4af0fd2e33fe5d695f8152b371efca18 usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg
9319dfb3651833881339a8d9b769b99efaf474969e6cd58e427eb2524aca8e8a usr/share/backgrounds/Infinite-Sea_by_Aury88.jpg
6572410c09f4492c74ccadde133565a14c0161617d5917d4c820c66d65a44ba7 usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg
88431cd9653ccd539741b555fb0a46b61558b301d4110412b5bc28b5e3ea6cb5 usr/lib/python3/dist-packages/skimage/data/astronaut.png
b0793d2adda0fa6ae899c03989482bff9a42d3d5690fc7e3648f2795d730c23a usr/lib/python3/dist-packages/skimage/data/camera.png
596aa1e7cb875eb79f437e310381d26b338a81c2da23439704a73c4651e8c4bb usr/lib/python3/dist-packages/skimage/data/chelsea.png
cc02f8ca188b167c775a7101b5d767d1e71792cf762c33d6fa15a4599b5a8de7 usr/lib/python3/dist-packages/skimage/data/coffee.png
f8d773fc9cfa6f4d8e5942dc34d0a0788fcaed2a4fefbbed0aef5398d7ef4cba usr/lib/python3/dist-packages/skimage/data/coins.png
78739619d11f7eb9c165bb5d2efd4772cee557812ec847532dbb1d92ef71f577 usr/lib/python3/dist-packages/skimage/data/moon.png
db18e9c4157617403c3537a6ba355dfeafe9a7eabb6b9b94cb33f6525dd49179 usr/lib/python3/dist-packages/skimage/data/motorcycle_left.png
c2dd0de7c538df8d111e479619b129464d0269d0ae5fd18ca91d33a7fdfea95c usr/lib/python3/dist-packages/skimage/data/rocket.jpg
3a19c5dd8a927a9334bb1229a6d63711b1c0c767fb27e2286e7c84a3e2c2f5f4 usr/lib/python3/dist-packages/skimage/data/hubble_deep_field.jpg
38a07f36f27f095e818aea7b96d34202c05176d30253c66733f2e00379e9e0e6 usr/lib/python3/dist-packages/skimage/data/retina.jpg
7966caf324f6ba843118d98f7a07746d22f6a343430add0233eca5f6eaaa8fcf usr/lib/python3/dist-packages/skimage/data/brick.png
b6b6022426b38936c43a4ac09635cd78af074e90f42ffa8227ac8b7452d39f89 usr/lib/python3/dist-packages/skimage/data/grass.png
c48615b451bf1e606fbd72c0aa9f8cc0f068ab7111ef7d93bb9b0f2586440c12 usr/lib/python3/dist-packages/skimage/data/gravel.png
f8dd1aa387ddd1f49d8ad13b50921b237df8e9b262606d258770687b0ef93cef usr/lib/python3/dist-packages/skimage/data/ihc.png
"

fail() { echo "photographs: $*" >&2; exit 1; }
for tool in apt-get dpkg-deb sha256sum convert identify; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done

mkdir -p "$store/debs" "$store/files" "$store/prepared"

# The packages are downloaded into the store, never installed; a version that is gone from the
# archive is an error, not a silent change of pictures.
for p in "${packages[@]}"; do
  name=${p%%=*} version=${p#*=}
  deb=$(ls "$store/debs/${name}_${version}"_*.deb 2>/dev/null | head -n 1 || true)
  if [ -z "$deb" ]; then
    (cd "$store/debs" && apt-get download -q "$p" >/dev/null 2>&1) ||
      fail "could not download $p (apt-get update first?)"
    deb=$(ls "$store/debs/${name}_${version}"_*.deb | head -n 1)
  fi
  dpkg-deb -x "$deb" "$store/files"
done

list=("$root/demo/data/Image.jpg")
while read -r sum path; do
  [ -n "$sum" ] || continue
  file="$store/files/$path"
  [ -f "$file" ] || fail "$path is not in its package"
  echo "$sum  $file" | sha256sum --quiet -c - >/dev/null 2>&1 || fail "$path has changed (SHA-256)"
  base=$(basename "$path")
  out="$store/prepared/${base%.*}.ppm"
  if [ ! -s "$out" ]; then
    read -r w h < <(identify -quiet -format '%w %h\n' "$file[0]")
    side=$(( w < h ? w : h ))
    if [ "$side" -gt 1024 ]; then
      convert -quiet "$file[0]" -gravity center -crop "${side}x${side}+0+0" +repage -resize 1024x1024 \
        -strip -depth 8 "ppm:$out.tmp"
    else
      convert -quiet "$file[0]" -strip -depth 8 "ppm:$out.tmp"
    fi
    mv "$out.tmp" "$out"
  fi
  list+=("$out")
done <<< "$pictures"

cmake --build "$build" --target bc4-quality >/dev/null
exec "$build/bin/bc4-quality" "${list[@]}"
