args: run --ledger -e 'CGAffineTransformVOK.Identity.StringValue = "text"'
exit: 4
