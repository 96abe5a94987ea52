# The program's pictures under :/image/; the drawings they come from are in
# svg/ (svg/render.sh makes the PNG files).
qt_add_resources(pindor_widgets "images" PREFIX "/" BASE ${CMAKE_CURRENT_SOURCE_DIR} FILES
    image/title/explain.png
    image/title/daili.png
    image/title/set.png
    image/title/jiang.png
    image/title/about.png
    image/title/gaofun.png
    image/soft.png
    image/sysButton/min_button.png
    image/sysButton/close_button.png
    image/sysButton/Laugh.png
    image/sysButton/Sad.png
    image/content/find.png
    image/content/return.png
    image/content/answer.png
)
