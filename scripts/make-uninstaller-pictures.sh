#!/bin/sh
# Draws the uninstaller's skin pictures and its program icon with ImageMagick
# and the WenQuanYi font (both installed by scripts/setup.sh): the page
# pictures carry Chinese writing, which the standard-library drawing of
# make-skin-pictures.py cannot render. Colours from skins/STYLE.md.
# Run from anywhere: sh scripts/make-uninstaller-pictures.sh
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=$ROOT/skins/uninstaller
FONT=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
LOGO=$ROOT/skins/assistant/app_icon.png
mkdir -p "$OUT"
cd "$OUT"

# Window ground: panel with a 60-pixel title band and a 1-pixel edge.
convert -size 600x440 xc:'#1E2430' -fill '#161C28' -draw 'rectangle 0,0 599,59' \
    -fill none -stroke '#2E3646' -draw 'rectangle 0,0 599,439' PNG32:setup_bg.png

# First page: the product name beside the logo.
convert -size 500x440 xc:none \( "$LOGO" -resize 96x96 \) -geometry +92+150 -composite \
    -font "$FONT" -pointsize 34 -fill white -annotate +206+212 '澄枫手游助手' PNG32:setup_wnd_back.png

# The other pages: the logo above one or two lines of writing.
page() {  # name, first line, second line (may be empty)
    convert -size 500x400 xc:none \( "$LOGO" -resize 72x72 \) -geometry +214+60 -composite \
        -font "$FONT" -pointsize 22 -fill white -gravity north \
        -annotate +0+160 "$2" -annotate +0+194 "$3" PNG32:"$1"
}
page uninstall_selected1.png '你确定要卸载澄枫手游助手?' ''
page uninstall_selected2.png '检测到正在运行澄枫模拟器，' '无法继续卸载'
page uninstalling.png '正在卸载中，请稍后...' ''

# Finish page: a tick in a circle and the result.
convert -size 500x400 xc:none -fill none -stroke '#19C0A2' -strokewidth 5 \
    -draw 'circle 250,96 250,52' -draw 'polyline 228,96 244,112 274,80' \
    -stroke none -font "$FONT" -pointsize 24 -fill white -gravity north -annotate +0+160 '卸载成功!' \
    PNG32:uninstall_sucess.png

# Close button strip: normal, hot, pushed.
cross() {  # colour, x offset
    echo "-stroke $1 -strokewidth 2 -draw 'line $(($2+2)),2 $(($2+9)),9' -draw 'line $(($2+9)),2 $(($2+2)),9'"
}
eval convert -size 36x12 xc:none $(cross "'#A3A7AE'" 0) $(cross white 12) $(cross "'#D0D4DC'" 24) PNG32:close_btn.png

button() {  # name, width, colour
    convert -size "$2"x56 xc:none -fill "$3" -draw "roundrectangle 0,0 $(($2-1)),55 4,4" PNG32:"$1"
}
button btn_bg2_normal.png 136 '#4A5263'
button btn_bg3_normal.png 136 '#2F7CF6'
button btn_bg_disable.png 136 '#3C4352'
button btn_bg_normal.png 216 '#2F7CF6'

# Progress: the percentage tip above the bar, the bar's ground and its fill.
convert -size 40x45 xc:none -fill white -draw 'roundrectangle 0,0 39,33 4,4' \
    -draw 'polygon 14,33 26,33 20,40' PNG32:progress_tip_bg.png
convert -size 600x8 xc:'#2E3646' PNG32:install_progress_back.png
convert -size 600x8 xc:'#19C0A2' PNG32:install_progressbar.png

# The program's icon (resource 130).
convert "$LOGO" -define icon:auto-resize=32,16 "$ROOT/uninstaller/res/zpmkuninst.ico"
