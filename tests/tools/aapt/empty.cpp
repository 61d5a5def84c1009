// Does nothing: its run time under Wine is the cost of starting a console
// program, which the aapt benchmark subtracts from ours.
int main() {
    return 0;
}
