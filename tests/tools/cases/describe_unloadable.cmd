args: describe /nonexistent/Quarvelind.so
exit: 5
