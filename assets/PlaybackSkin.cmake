# The record playback bar's round buttons, each normal and lit, drawn on the
# bar's colour.
set(playback_glyph_play "<path d='M10 7.5 L18 13 L10 18.5 Z' fill='GLYPHFILL'/>")
set(playback_glyph_pause "<path d='M10.5 8 V18 M15.5 8 V18'/>")
set(playback_glyph_stop "<rect x='9' y='9' width='8' height='8' fill='GLYPHFILL'/>")
set(playback_glyph_i_fram "<rect x='7.5' y='8' width='11' height='10' rx='1'/><path d='M13 10.5 V15.5'/>")
set(playback_glyph_cap "<rect x='6.5' y='9.5' width='13' height='9' rx='1.5'/><circle cx='13' cy='14' r='2.5'/><path d='M10.5 9.5 L11.5 7.5 H14.5 L15.5 9.5'/>")
set(playback_glyph_fastplay "<path d='M7 8.5 L12.5 13 L7 17.5 Z M13 8.5 L18.5 13 L13 17.5 Z' fill='GLYPHFILL'/>")
set(playback_glyph_slowplay "<path d='M9 8 V18'/><path d='M12 8.5 L18 13 L12 17.5 Z' fill='GLYPHFILL'/>")
set(playback_glyph_i_fram_fastbackup "<path d='M19 8.5 L13.5 13 L19 17.5 Z M13 8.5 L7.5 13 L13 17.5 Z' fill='GLYPHFILL'/>")
set(playback_glyph_sound_open "<path d='M7 11 H10 L14 8 V18 L10 15 H7 Z'/><path d='M16.5 10.5 Q18.8 13 16.5 15.5'/>")
set(playback_glyph_sound_close "<path d='M7 11 H10 L14 8 V18 L10 15 H7 Z'/><path d='M16 11 L19 15 M19 11 L16 15'/>")

function(playback_button name)
  string(REPLACE "GLYPHFILL" "#e8ecf1" plain "${playback_glyph_${name}}")
  string(REPLACE "GLYPHFILL" "#ffffff" lit "${playback_glyph_${name}}")
  skin_picture(Default/playback_${name}.jpg Default/playback_btn.svg.in "GLYPH=${plain}"
               "BACK=#3a4452" "FILL=#4f5d70" "EDGE=#6b7a8f" "GLYPHCOLOR=#e8ecf1")
  skin_picture(Default/playback_${name}_over.jpg Default/playback_btn.svg.in "GLYPH=${lit}"
               "BACK=#3a4452" "FILL=#3d8ef0" "EDGE=#3d8ef0" "GLYPHCOLOR=#ffffff")
  set(QORVI_SKIN_OUTPUTS ${QORVI_SKIN_OUTPUTS} PARENT_SCOPE)
endfunction()

foreach(button play pause stop i_fram cap fastplay slowplay i_fram_fastbackup sound_open sound_close)
  playback_button(${button})
endforeach()
