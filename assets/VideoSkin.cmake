# The video grid's toolbar: layout buttons drawn as their grids, paging,
# capture, sound, start, stop and full screen; and the retry button of an
# empty cell.
set(grid_frame "<rect x='4' y='4' width='12' height='12'/>")
set(view_glyph_1 "<rect x='5' y='5' width='10' height='10'/>")
set(view_glyph_2 "<rect x='3.5' y='5.5' width='13' height='9'/><path d='M10 5.5 V14.5'/>")
set(view_glyph_4 "${grid_frame}<path d='M10 4 V16 M4 10 H16'/>")
set(view_glyph_6 "${grid_frame}<path d='M12 4 V16 M4 12 H16 M12 8 H16 M8 12 V16'/>")
set(view_glyph_8 "${grid_frame}<path d='M13 4 V16 M4 13 H16 M13 7 H16 M13 10 H16 M7 13 V16 M10 13 V16'/>")
set(view_glyph_9 "${grid_frame}<path d='M8 4 V16 M12 4 V16 M4 8 H16 M4 12 H16'/>")
set(view_glyph_16 "${grid_frame}<path d='M7 4 V16 M10 4 V16 M13 4 V16 M4 7 H16 M4 10 H16 M4 13 H16'/>")
foreach(cells 36 64 100)
  set(view_glyph_${cells} "<text x='10' y='13.5' font-family='DejaVu Sans' font-size='7.5' font-weight='bold' text-anchor='middle' stroke='none' fill='GLYPHFILL'>${cells}</text>")
endforeach()
set(view_glyph_page_up "<path d='M12 5 L7 10 L12 15'/>")
set(view_glyph_page_down "<path d='M8 5 L13 10 L8 15'/>")
set(view_glyph_capture "<rect x='3.5' y='6.5' width='13' height='9' rx='1.5'/><circle cx='10' cy='11' r='2.5'/><path d='M7.5 6.5 L8.5 4.5 H11.5 L12.5 6.5'/>")
set(view_glyph_sound_close "<path d='M4 8 H7 L11 5 V15 L7 12 H4 Z'/><path d='M13.5 8 L16.5 12 M16.5 8 L13.5 12'/>")
set(view_glyph_sound_open "<path d='M4 8 H7 L11 5 V15 L7 12 H4 Z'/><path d='M13.5 7.5 Q15.8 10 13.5 12.5'/>")
set(view_glyph_start "<path d='M7 5 L15 10 L7 15 Z'/>")
set(view_glyph_stop "<rect x='6' y='6' width='8' height='8'/>")
set(view_glyph_full_screen "<path d='M4 8 V4 H8 M12 4 H16 V8 M16 12 V16 H12 M8 16 H4 V12'/>")
set(view_glyph_exit_full_screen "<path d='M8 4 V8 H4 M12 4 V8 H16 M16 12 H12 V16 M4 12 H8 V16'/>")

function(view_button normal over glyph)
  string(REPLACE "GLYPHFILL" "#3a4450" plain "${view_glyph_${glyph}}")
  string(REPLACE "GLYPHFILL" "#ffffff" lit "${view_glyph_${glyph}}")
  skin_picture(Default/${normal}.jpg Default/top_win_btn.svg.in "GLYPH=${plain}"
               "BACK=#c8c8c8" "FILL=#f3f5f8" "EDGE=#9aa3ad" "GLYPHCOLOR=#3a4450")
  skin_picture(Default/${over}.jpg Default/top_win_btn.svg.in "GLYPH=${lit}"
               "BACK=#c8c8c8" "FILL=#3d8ef0" "EDGE=#3d8ef0" "GLYPHCOLOR=#ffffff")
  set(QORVI_SKIN_OUTPUTS ${QORVI_SKIN_OUTPUTS} PARENT_SCOPE)
endfunction()

foreach(cells 1 2 4 6 8 9 16 36 64 100)
  view_button(dlg_pane_view_${cells} dlg_pane_view_over_${cells} ${cells})
endforeach()
foreach(button page_up page_down stop start)
  view_button(dlg_pane_view_${button} dlg_pane_view_${button}_over ${button})
endforeach()
view_button(dlg_pane_capture dlg_pane_view_capture_over capture)
view_button(dlg_pane_view_sound_close dlg_pane_view_sound_close_over sound_close)
view_button(dlg_pane_view_sound_open dlg_pane_view_sound_open_over sound_open)
view_button(dlg_pane_full_screen dlg_pane_full_screen_over full_screen)
view_button(dlg_pane_exit_full_screen dlg_pane_exit_full_screen_over exit_full_screen)
# The cell's retry button: bitmaps 389 (normal) and 390 (under the mouse, pressed),
# drawn on black, the colour the button leaves out.
function(resource_bitmap id source)
  skin_source(res_${id}.bmp ${source} svg ${ARGN})
  set(png ${SKIN_WORK}/bitmap_${id}.png)
  add_custom_command(OUTPUT ${QORVI_BIN_DIR}/res/${id}.bmp
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${QORVI_BIN_DIR}/res
                     COMMAND ${RSVG_CONVERT} -b black -o ${png} ${svg}
                     COMMAND skinpack bmp ${png} ${QORVI_BIN_DIR}/res/${id}.bmp
                     DEPENDS ${svg} skinpack VERBATIM)
  set(QORVI_SKIN_OUTPUTS ${QORVI_SKIN_OUTPUTS} ${QORVI_BIN_DIR}/res/${id}.bmp PARENT_SCOPE)
endfunction()
resource_bitmap(389 Default/video_retry.svg.in "FILL=#1c2430" "EDGE=#7ebe61" "GLYPHCOLOR=#7ebe61")
resource_bitmap(390 Default/video_retry.svg.in "FILL=#24405c" "EDGE=#3d8ef0" "GLYPHCOLOR=#ffffff")

# The wide size and mode buttons with their drop arrow, and the narrow drop
# buttons of the capture, start and stop menus.
set(view_drop_arrow "<path d='M-3 -1.5 L0 1.5 L3 -1.5'/>")
set(view_tool_size "<rect x='4.5' y='5.5' width='15' height='9' rx='1'/><path d='M8 8 H11 M16 12 H13'/><g transform='translate(31 10)'>${view_drop_arrow}</g>")
set(view_tool_mode "<path d='M5 14 A7 7 0 0 1 19 14'/><path d='M12 14 L15.5 9.5'/><g transform='translate(31 10)'>${view_drop_arrow}</g>")
set(view_tool_drop "<g transform='translate(8.5 10)'>${view_drop_arrow}</g>")
function(view_tool normal over glyph width)
  math(EXPR w1 "${width} - 1")
  skin_picture(Default/${normal}.jpg Default/view_tool.svg.in "GLYPH=${view_tool_${glyph}}" W=${width} W1=${w1}
               "BACK=#c8c8c8" "FILL=#f3f5f8" "EDGE=#9aa3ad" "GLYPHCOLOR=#3a4450")
  skin_picture(Default/${over}.jpg Default/view_tool.svg.in "GLYPH=${view_tool_${glyph}}" W=${width} W1=${w1}
               "BACK=#c8c8c8" "FILL=#3d8ef0" "EDGE=#3d8ef0" "GLYPHCOLOR=#ffffff")
  set(QORVI_SKIN_OUTPUTS ${QORVI_SKIN_OUTPUTS} PARENT_SCOPE)
endfunction()
view_tool(dlg_pane_view_size dlg_pane_view_size_over size 40)
view_tool(dlg_pane_view_mode dlg_pane_view_mode_over mode 40)
view_tool(dlg_pane_view_drop dlg_pane_view_drop_over drop 17)

# The colour dialog's row icons: brightness, contrast, hue, saturation.
set(color_glyph_bri "<circle cx='10' cy='10' r='3.5'/><path d='M10 2.5 V4.5 M10 15.5 V17.5 M2.5 10 H4.5 M15.5 10 H17.5 M4.7 4.7 L6.1 6.1 M13.9 13.9 L15.3 15.3 M4.7 15.3 L6.1 13.9 M13.9 6.1 L15.3 4.7'/>")
set(color_glyph_con "<circle cx='10' cy='10' r='7'/><path d='M10 3 A7 7 0 0 1 10 17 Z' fill='#3a4450'/>")
set(color_glyph_hue "<path d='M10 3 C13 7.5 15 10 15 12.5 A5 5 0 0 1 5 12.5 C5 10 7 7.5 10 3 Z'/>")
set(color_glyph_sat "<rect x='3.5' y='5' width='13' height='10' rx='1.5'/><path d='M6 12.5 L9 8.5 L11.5 11 L13 9.5 L14.5 12.5'/>")
foreach(icon bri con hue sat)
  skin_picture(Default/color_${icon}.png Default/color_icon.svg.in "GLYPH=${color_glyph_${icon}}")
endforeach()

# The picture of an empty cell.
skin_picture(Default/video_bk.jpg Default/video_bk.svg)

# The snapshot viewer's buttons to the older (left) and newer (right) picture:
# icons 385 and 386, and 387 and 388 under the mouse, of 64 pixels.
function(resource_icon id source)
  skin_source(res_${id}.ico ${source} svg ${ARGN})
  set(png ${SKIN_WORK}/icon_${id}_64.png)
  add_custom_command(OUTPUT ${QORVI_BIN_DIR}/res/${id}.ico
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${QORVI_BIN_DIR}/res
                     COMMAND ${RSVG_CONVERT} -w 64 -h 64 -o ${png} ${svg}
                     COMMAND skinpack ico ${QORVI_BIN_DIR}/res/${id}.ico ${png}
                     DEPENDS ${svg} skinpack VERBATIM)
  set(QORVI_SKIN_OUTPUTS ${QORVI_SKIN_OUTPUTS} ${QORVI_BIN_DIR}/res/${id}.ico PARENT_SCOPE)
endfunction()
set(snapshot_older "ARROW=M36 20 L24 32 L36 44")
set(snapshot_newer "ARROW=M28 20 L40 32 L28 44")
resource_icon(385 Default/snapshot_step.svg.in ${snapshot_older} "FILL=#1c2430" "EDGE=#9aa3ad" "GLYPHCOLOR=#ffffff")
resource_icon(386 Default/snapshot_step.svg.in ${snapshot_newer} "FILL=#1c2430" "EDGE=#9aa3ad" "GLYPHCOLOR=#ffffff")
resource_icon(387 Default/snapshot_step.svg.in ${snapshot_older} "FILL=#24405c" "EDGE=#3d8ef0" "GLYPHCOLOR=#ffffff")
resource_icon(388 Default/snapshot_step.svg.in ${snapshot_newer} "FILL=#24405c" "EDGE=#3d8ef0" "GLYPHCOLOR=#ffffff")
