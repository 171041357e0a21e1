# The main window's top bar and bottom strip: tab buttons with their glyphs,
# the window and menu buttons, and the strip's show/hide arrows.
set(tab_glyph_map "<path d='M10 19 C10 19 4 12.5 4 8.5 A6 6 0 0 1 16 8.5 C16 12.5 10 19 10 19 Z'/><circle cx='10' cy='8.5' r='2.2'/>")
set(tab_glyph_video "<rect x='1.5' y='5' width='12' height='10' rx='1.5'/><path d='M13.5 9 L18.5 6 L18.5 14 L13.5 11'/>")
set(tab_glyph_record "<rect x='2' y='3' width='16' height='14' rx='1.5'/><path d='M2 7 H18 M2 13 H18 M6 3 V7 M10 3 V7 M14 3 V7 M6 13 V17 M10 13 V17 M14 13 V17'/>")
set(tab_glyph_track_back "<path d='M4.5 6.5 A7 7 0 1 1 3 11'/><path d='M4.5 2.5 V6.5 H8.5'/><path d='M10 6.5 V10.5 L12.8 12.5'/>")
set(tab_glyph_other "<rect x='2.5' y='2.5' width='6' height='6' rx='1'/><rect x='11.5' y='2.5' width='6' height='6' rx='1'/><rect x='2.5' y='11.5' width='6' height='6' rx='1'/><rect x='11.5' y='11.5' width='6' height='6' rx='1'/>")
set(tab_glyph_adas "<path d='M10 2.5 L18.5 17.5 H1.5 Z'/><path d='M10 8 V12 M10 14.6 V14.8'/>")
foreach(tab map video record track_back other adas)
  skin_picture(Default/top_tag_btn_${tab}.jpg Default/top_tab.svg.in "GLYPH=${tab_glyph_${tab}}"
               "BACK=#dadde1" "TOP=#f7f8fa" "BOTTOM=#e3e7ec" "EDGE=#b4bac2" "GLYPHCOLOR=#4a5563")
  skin_picture(Default/top_tag_btn_${tab}_over.jpg Default/top_tab.svg.in "GLYPH=${tab_glyph_${tab}}"
               "BACK=#dadde1" "TOP=#eef5fe" "BOTTOM=#c9def8" "EDGE=#3d8ef0" "GLYPHCOLOR=#1f6fd1")
endforeach()

set(win_glyph_reboot "<path d='M14.6 7.2 A5.2 5.2 0 1 0 15 11.5'/><path d='M15 4 V7.6 H11.4'/>")
set(win_glyph_min "<path d='M5.5 13.5 H14.5'/>")
set(win_glyph_reposition_normal "<rect x='5' y='7.5' width='7.5' height='7.5'/><path d='M7.5 7.5 V5 H15 V12.5 H12.5'/>")
set(win_glyph_reposition_max "<rect x='5' y='5' width='10' height='10'/><path d='M5 7.5 H15'/>")
set(win_glyph_exit "<path d='M6 6 L14 14 M14 6 L6 14'/>")
set(win_glyph_view "<rect x='4.5' y='4.5' width='4.5' height='4.5'/><rect x='11' y='4.5' width='4.5' height='4.5'/><rect x='4.5' y='11' width='4.5' height='4.5'/><rect x='11' y='11' width='4.5' height='4.5'/>")
set(win_glyph_menu "<path d='M5 6.5 H15 M5 10 H15 M5 13.5 H15'/>")
foreach(button "reboot;#3d8ef0" "min;#3d8ef0" "reposition_normal;#3d8ef0" "reposition_max;#3d8ef0" "exit;#e5484d"
               "view;#3d8ef0" "menu;#3d8ef0")
  list(GET button 0 name)
  list(GET button 1 hover)
  skin_picture(Default/top_tag_btn_${name}.jpg Default/top_win_btn.svg.in "GLYPH=${win_glyph_${name}}"
               "BACK=#d2d2d2" "FILL=#f3f5f8" "EDGE=#9aa3ad" "GLYPHCOLOR=#3a4450")
  skin_picture(Default/top_tag_btn_${name}_over.jpg Default/top_win_btn.svg.in "GLYPH=${win_glyph_${name}}"
               "BACK=#d2d2d2" "FILL=${hover}" "EDGE=${hover}" "GLYPHCOLOR=#ffffff")
endforeach()

set(arrow_hide_down "M4.5 4 L8 7.5 L11.5 4")
set(arrow_show_down "M4.5 7.5 L8 4 L11.5 7.5")
set(arrow_hide_right "M6 2.5 L9.5 6 L6 9.5")
set(arrow_show_right "M10 2.5 L6.5 6 L10 9.5")
foreach(arrow hide_down show_down hide_right show_right)
  skin_picture(Default/btn_${arrow}_normal.jpg Default/bottom_arrow.svg.in "ARROW=${arrow_${arrow}}"
               "TOP=#e4e8ee" "BOTTOM=#d4d9e0" "GLYPHCOLOR=#3a4450")
  skin_picture(Default/btn_${arrow}_over.jpg Default/bottom_arrow.svg.in "ARROW=${arrow_${arrow}}"
               "TOP=#c9d3de" "BOTTOM=#b8c3cf" "GLYPHCOLOR=#1d3557")
endforeach()

# The tab button pictures the sample page plug-in names: a report sheet.
set(tab_glyph_sample_report "<rect x='3.5' y='2.5' width='13' height='15' rx='1'/><path d='M6.5 13.5 V10.5 M10 13.5 V7.5 M13.5 13.5 V9'/>")
skin_picture(Default/plugin_sample_report.jpg Default/top_tab.svg.in "GLYPH=${tab_glyph_sample_report}"
             "BACK=#dadde1" "TOP=#f7f8fa" "BOTTOM=#e3e7ec" "EDGE=#b4bac2" "GLYPHCOLOR=#4a5563")
skin_picture(Default/plugin_sample_report_over.jpg Default/top_tab.svg.in "GLYPH=${tab_glyph_sample_report}"
             "BACK=#dadde1" "TOP=#eef5fe" "BOTTOM=#c9def8" "EDGE=#3d8ef0" "GLYPHCOLOR=#1f6fd1")
