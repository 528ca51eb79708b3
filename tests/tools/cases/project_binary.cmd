args: run @PLUGIN@ project/App.xojo_binary_project
exit: 2
