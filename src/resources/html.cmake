# The help pages and the pictures they show, under :/html/.
qt_add_resources(pindor_ui "html" PREFIX "/" BASE ${CMAKE_CURRENT_SOURCE_DIR} FILES
    html/explain.html
    html/daili.html
    html/qq.gif
    html/gaoji_jieshao.html
    html/gaoji.jpg
    html/shou_exp.html
    html/shou1.jpg
    html/shou2.jpg
    html/zhi_exp.html
    html/zhi1.jpg
    html/zhi2.jpg
)
