# The track tab: the replay control's buttons and its slider background, and
# the info pane's tab buttons.
set(track_glyph_play "<path d='M-3 -5 L5 0 L-3 5 Z'/>")
set(track_glyph_pause "<path d='M-3 -5 V5 M3 -5 V5'/>")
set(track_glyph_stop "<rect x='-4' y='-4' width='8' height='8'/>")
set(track_glyph_del "<path d='M-4 -4 L4 4 M4 -4 L-4 4'/>")
set(track_glyph_export "<path d='M0 -5 V3 M-3 0 L0 3 L3 0 M-5 5 H5'/>")
set(track_glyph_save "<path d='M-5 -5 H3 L5 -3 V5 H-5 Z M-3 -5 V-1 H2 V-5'/>")
set(track_glyph_back "<path d='M1 -4 L-3 0 L1 4 M5 -4 L1 0 L5 4'/>")
set(track_glyph_next "<path d='M-1 -4 L3 0 L-1 4 M-5 -4 L-1 0 L-5 4'/>")

function(track_button file glyph)
  set(size W=28 H=22 W1=27 H1=21 CX=14 CY=11 "GLYPH=${glyph}")
  skin_picture(Default/${file}.jpg Default/ptz_btn.svg.in ${size}
               "BACK=#a09c9c" "FILL=#f7f8fa" "EDGE=#7d848c" "GLYPHCOLOR=#3a4450")
  skin_picture(Default/${file}_over.jpg Default/ptz_btn.svg.in ${size}
               "BACK=#a09c9c" "FILL=#3d8ef0" "EDGE=#2f78d0" "GLYPHCOLOR=#ffffff")
  set(QORVI_SKIN_OUTPUTS ${QORVI_SKIN_OUTPUTS} PARENT_SCOPE)
endfunction()

foreach(name play pause stop)
  track_button(track_control_${name} "${track_glyph_${name}}")
endforeach()
foreach(name del export save back next)
  track_button(Track_control_${name} "${track_glyph_${name}}")
endforeach()
skin_picture(Default/track_control_bk.png Default/ptz_slider.svg.in W=170 H=26 R=4 "FILL=#8a8686")
skin_picture(Default/playback_tab.jpg Default/ptz_btn.svg.in W=80 H=28 W1=79 H1=27 CX=0 CY=0 GLYPH=
             "BACK=#a09c9c" "FILL=#5b6b7d" "EDGE=#4a5868" "GLYPHCOLOR=#ffffff")
skin_picture(Default/playback_tab_over.jpg Default/ptz_btn.svg.in W=80 H=28 W1=79 H1=27 CX=0 CY=0 GLYPH=
             "BACK=#a09c9c" "FILL=#1d3557" "EDGE=#3d8ef0" "GLYPHCOLOR=#ffffff")
