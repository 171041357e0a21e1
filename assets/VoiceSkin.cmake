# The camera side pane's tab buttons and the voice pane's background.
skin_picture(Default/uinbut_system_normal.jpg Default/cam_tab.svg.in "TOP=#fbfcfd" "BOTTOM=#dfe4ea" "EDGE=#b4bac2")
skin_picture(Default/uinbut_system_over.jpg Default/cam_tab.svg.in "TOP=#eef5fe" "BOTTOM=#c9dff8" "EDGE=#3d8ef0")
skin_picture(Default/pane_voip.png Default/pane_voip.svg)
# The camera side pane's background, lent to its colour sub-pane.
skin_picture(Default/pan_cam_bg.png Default/pan_cam_bg.svg)
